// The caller's keys as the caller's terminal sends them. Cursor and
// function keys arrive as escape sequences (ANSI and VT100 terminals,
// xterm and its kin, the Linux console, SyncTERM); each is one key here,
// never "[A" typed into an input. Every other byte is the caller's as it
// came: the door's input rules judge it. Time is handed in, never read
// here, so a lone Escape can be told from a sequence in tests too.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rb {

class CallerKeyDecoder {
 public:
  // A lone Escape is told from the start of a sequence by what follows it
  // within this time.
  static constexpr int kEscWaitMs = 50;
  // A sequence once begun (ESC "[" or ESC "O") has this long to finish
  // before it is dropped: a slow link may split it, a person never types it.
  static constexpr int kSequenceWaitMs = 500;
  // A sequence longer than this is junk: dropped, the rest skipped to its
  // final byte.
  static constexpr size_t kMaxSequenceBytes = 32;

  struct Key {
    uint8_t byte = 0;  // the byte as sent; 27 for a key sent as a sequence
    uint8_t scan = 0;  // that key's PC scan code; 0 for a plain byte
  };

  // One byte from the line, arrived at `nowMs` (any monotonic milliseconds).
  void Feed(uint8_t byte, int64_t nowMs);
  // The next key, or nothing while none is complete (more bytes, or time
  // for a lone Escape, may decide it).
  std::optional<Key> Next(int64_t nowMs);
  // -1 when nothing is held; otherwise the milliseconds until what is held
  // is decided without another byte (0: now).
  int PendingMs(int64_t nowMs) const;

 private:
  std::string buf_;
  int64_t lastByteMs_ = 0;
  bool skipping_ = false;  // inside an over-long sequence, up to its final byte
};

}  // namespace rb
