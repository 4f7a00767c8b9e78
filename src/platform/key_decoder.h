// Terminal key bytes -> the PC's key texts. A terminal sends escape
// sequences (xterm, tmux/screen, the Linux console) and UTF-8; the door
// expects what the PC keyboard gave: one byte for an ordinary key, 0 and a
// scan code for an extended one. Time is handed in, never read here, so a
// lone Escape can be told from the start of a sequence in tests too.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace rb {

// PC scan codes of the extended keys the door cares about.
namespace scan {
constexpr uint8_t kShiftTab = 0x0F;
constexpr uint8_t kF1 = 0x3B;  // F1-F10 are 3Bh-44h
constexpr uint8_t kF10 = 0x44;
constexpr uint8_t kHome = 0x47;
constexpr uint8_t kUp = 0x48;
constexpr uint8_t kPageUp = 0x49;
constexpr uint8_t kLeft = 0x4B;
constexpr uint8_t kRight = 0x4D;
constexpr uint8_t kEnd = 0x4F;
constexpr uint8_t kDown = 0x50;
constexpr uint8_t kPageDown = 0x51;
constexpr uint8_t kInsert = 0x52;
constexpr uint8_t kDelete = 0x53;
constexpr uint8_t kF11 = 0x85;
constexpr uint8_t kF12 = 0x86;
}  // namespace scan

// One escape sequence a terminal sends for a key: the bytes after ESC, in
// the plain form (modifier parameters taken off).
struct KeySequence {
  std::string_view bytes;
  uint8_t scan;
};

// The sequences known, sorted by bytes (the lookup relies on it).
std::span<const KeySequence> KeySequences();

// The key text of an extended key: 0 followed by the scan code.
std::string ExtendedKey(uint8_t scanCode);

// The scan code of a complete sequence (the bytes after ESC, "[" or "O"
// first, its final byte last), modifier parameters taken off; nothing when
// it is no key in the table.
std::optional<uint8_t> ScanOfSequence(std::string_view afterEsc);

// Decisions where terminals and the PC differ:
// - DEL (127), what most terminals send for Backspace, is the backspace 8.
// - CR is Enter (13). A lone LF is taken as Enter as well (pipes and some
//   terminals send it); the LF of a CR LF pair is dropped, so one Enter
//   never counts twice.
// - UTF-8 input becomes the code page 437 byte (80h-FFh) with the same
//   glyph; characters the code page lacks are dropped.
// - ESC followed by a letter or digit is that ALT key; followed by a control
//   byte, it is Escape and the control byte is decoded by itself.
// - Unknown or malformed sequences are dropped whole; so is one that is
//   still unfinished when the timeout passes (except a lone ESC, which is
//   then Escape, and "ESC O", which is ALT-O typed with shift).
class KeyDecoder {
 public:
  static constexpr int kDefaultEscTimeoutMs = 50;
  // Bytes kept while no one takes keys; more are dropped.
  static constexpr size_t kMaxBuffered = 4096;
  // A sequence longer than this is junk and is skipped to its final byte.
  static constexpr size_t kMaxSequenceBytes = 32;

  explicit KeyDecoder(int escTimeoutMs = kDefaultEscTimeoutMs) : escTimeoutMs_(escTimeoutMs) {}

  // Bytes that arrived at `nowMs` (any monotonic milliseconds).
  void Feed(std::string_view bytes, int64_t nowMs);
  // The next key, or nothing while none is complete.
  std::optional<std::string> Next(int64_t nowMs);
  // -1 when nothing is held; 0 when a key can be taken now; otherwise the
  // milliseconds until an unfinished sequence (a lone ESC) is decided.
  int PendingMs(int64_t nowMs) const;

 private:
  int escTimeoutMs_;
  std::string buf_;
  int64_t lastByteMs_ = 0;
  bool afterCr_ = false;   // the last key given was CR
  bool skipping_ = false;  // inside an over-long sequence, up to its final byte
};

}  // namespace rb
