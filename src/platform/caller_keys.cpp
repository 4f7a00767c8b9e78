// Telling the caller's keys from the bytes of their escape sequences. The
// buffer holds at most one unfinished sequence: a byte that is no part of
// one goes out as soon as it comes.
#include "platform/caller_keys.h"

#include <algorithm>

#include "platform/key_decoder.h"

namespace rb {
namespace {

constexpr uint8_t kEsc = 0x1B;

// Keys only BBS terminals send this way (SyncTERM and the ANSI-BBS
// convention): the bytes after ESC.
struct ExtraKey {
  std::string_view bytes;
  uint8_t scan;
};
constexpr ExtraKey kBbsKeys[] = {
    {"[@", scan::kInsert},    // ESC [ @  Insert
    {"[K", scan::kEnd},       // ESC [ K  End
    {"[U", scan::kPageDown},  // ESC [ U  Page Down
    {"[V", scan::kPageUp},    // ESC [ V  Page Up
    {"Ot", scan::kF1 + 4},    // ESC O t  F5
};

bool IsFinal(uint8_t c) { return c >= 0x40 && c <= 0x7E; }
bool IsInner(uint8_t c) { return c >= 0x20 && c <= 0x3F; }  // parameters and intermediates

// The scan code of a complete sequence, the bytes after ESC.
std::optional<uint8_t> ScanOf(std::string_view seq) {
  for (const ExtraKey& k : kBbsKeys) {
    if (k.bytes == seq) return k.scan;
  }
  // ESC [ row ; col R is the terminal's cursor report, late for the
  // detection that asked for it, never a key (xterm's Shift-F3 says the same).
  if (seq.front() == '[' && seq.back() == 'R' && seq.size() > 2) return std::nullopt;
  return ScanOfSequence(seq);
}

enum class Kind { kKey, kDrop, kUnfinished, kOverlong };

struct Unit {
  Kind kind;
  size_t length = 0;  // bytes taken from the buffer
  CallerKeyDecoder::Key key{};
};

// The unit at the front of a buffer that starts with ESC and a sequence
// introducer.
Unit ScanSequence(std::string_view buf) {
  if (buf[1] == '[' && buf.size() >= 3 && buf[2] == '[') {
    // The Linux console's F1-F5: ESC [ [ A-E.
    if (buf.size() < 4) return {Kind::kUnfinished};
    if (!IsFinal(static_cast<uint8_t>(buf[3]))) return {Kind::kDrop, 3};
    const auto scan = ScanOf(buf.substr(1, 3));
    return scan ? Unit{Kind::kKey, 4, {kEsc, *scan}} : Unit{Kind::kDrop, 4};
  }
  for (size_t i = 2; i < buf.size(); ++i) {
    const auto c = static_cast<uint8_t>(buf[i]);
    if (IsFinal(c)) {
      const auto scan = ScanOf(buf.substr(1, i));
      return scan ? Unit{Kind::kKey, i + 1, {kEsc, *scan}} : Unit{Kind::kDrop, i + 1};
    }
    // Broken off: what came so far is dropped, this byte is a key of its own.
    if (!IsInner(c)) return {Kind::kDrop, i};
  }
  if (buf.size() > CallerKeyDecoder::kMaxSequenceBytes) return {Kind::kOverlong, buf.size()};
  return {Kind::kUnfinished};
}

Unit ScanFront(std::string_view buf) {
  const auto b0 = static_cast<uint8_t>(buf[0]);
  if (b0 != kEsc) return {Kind::kKey, 1, {b0, 0}};
  if (buf.size() == 1) return {Kind::kUnfinished};
  // Escape followed by anything but a sequence introducer is Escape; what
  // follows it is a key of its own.
  if (buf[1] != '[' && buf[1] != 'O') return {Kind::kKey, 1, {kEsc, 0}};
  return ScanSequence(buf);
}

}  // namespace

void CallerKeyDecoder::Feed(uint8_t byte, int64_t nowMs) {
  lastByteMs_ = nowMs;
  buf_.push_back(static_cast<char>(byte));
}

std::optional<CallerKeyDecoder::Key> CallerKeyDecoder::Next(int64_t nowMs) {
  while (!buf_.empty()) {
    if (skipping_) {
      const auto c = static_cast<uint8_t>(buf_[0]);
      if (!IsInner(c)) skipping_ = false;
      if (IsInner(c) || IsFinal(c)) buf_.erase(0, 1);
      continue;
    }
    Unit u = ScanFront(buf_);
    if (u.kind == Kind::kUnfinished) {
      const bool lone = buf_.size() == 1;
      if (nowMs - lastByteMs_ < (lone ? kEscWaitMs : kSequenceWaitMs)) return std::nullopt;
      // Nothing followed the Escape: it was pressed by itself. A sequence
      // that never finished is dropped.
      u = lone ? Unit{Kind::kKey, 1, {kEsc, 0}} : Unit{Kind::kDrop, buf_.size()};
    } else if (u.kind == Kind::kOverlong) {
      skipping_ = true;
    }
    buf_.erase(0, u.length);
    if (u.kind == Kind::kKey) return u.key;
  }
  return std::nullopt;
}

int CallerKeyDecoder::PendingMs(int64_t nowMs) const {
  if (buf_.empty()) return -1;
  if (skipping_ || ScanFront(buf_).kind != Kind::kUnfinished) return 0;
  const int wait = buf_.size() == 1 ? kEscWaitMs : kSequenceWaitMs;
  return static_cast<int>(std::clamp<int64_t>(wait - (nowMs - lastByteMs_), 0, wait));
}

}  // namespace rb
