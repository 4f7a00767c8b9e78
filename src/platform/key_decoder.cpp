// Decoding the sysop's terminal keys into PC key texts. The buffer front is
// examined as one unit at a time (a byte, a UTF-8 character, an escape
// sequence); a unit either gives a key, is dropped, or is unfinished and
// waits for more bytes or for the timeout.
#include "platform/key_decoder.h"

#include <algorithm>
#include <array>

#include "platform/cp437.h"

namespace rb {

namespace {

constexpr char kEsc = '\x1b';

// Sorted by bytes; one row per sequence.
constexpr KeySequence kSequences[] = {
    {"OA", scan::kUp},         // ESC O A    Up (xterm application cursor keys)
    {"OB", scan::kDown},       // ESC O B    Down
    {"OC", scan::kRight},      // ESC O C    Right
    {"OD", scan::kLeft},       // ESC O D    Left
    {"OF", scan::kEnd},        // ESC O F    End
    {"OH", scan::kHome},       // ESC O H    Home
    {"OP", scan::kF1},         // ESC O P    F1 (xterm, tmux)
    {"OQ", scan::kF1 + 1},     // ESC O Q    F2
    {"OR", scan::kF1 + 2},     // ESC O R    F3
    {"OS", scan::kF1 + 3},     // ESC O S    F4
    {"[11~", scan::kF1},       // ESC [ 11 ~ F1 (rxvt, PuTTY)
    {"[12~", scan::kF1 + 1},   // ESC [ 12 ~ F2
    {"[13~", scan::kF1 + 2},   // ESC [ 13 ~ F3
    {"[14~", scan::kF1 + 3},   // ESC [ 14 ~ F4
    {"[15~", scan::kF1 + 4},   // ESC [ 15 ~ F5
    {"[17~", scan::kF1 + 5},   // ESC [ 17 ~ F6
    {"[18~", scan::kF1 + 6},   // ESC [ 18 ~ F7
    {"[19~", scan::kF1 + 7},   // ESC [ 19 ~ F8
    {"[1~", scan::kHome},      // ESC [ 1 ~  Home (tmux, screen, Linux console)
    {"[20~", scan::kF1 + 8},   // ESC [ 20 ~ F9
    {"[21~", scan::kF10},      // ESC [ 21 ~ F10
    {"[23~", scan::kF11},      // ESC [ 23 ~ F11
    {"[24~", scan::kF12},      // ESC [ 24 ~ F12
    {"[2~", scan::kInsert},    // ESC [ 2 ~  Insert
    {"[3~", scan::kDelete},    // ESC [ 3 ~  Delete
    {"[4~", scan::kEnd},       // ESC [ 4 ~  End (tmux, Linux console)
    {"[5~", scan::kPageUp},    // ESC [ 5 ~  Page Up
    {"[6~", scan::kPageDown},  // ESC [ 6 ~  Page Down
    {"[7~", scan::kHome},      // ESC [ 7 ~  Home (rxvt)
    {"[8~", scan::kEnd},       // ESC [ 8 ~  End (rxvt)
    {"[A", scan::kUp},         // ESC [ A    Up
    {"[B", scan::kDown},       // ESC [ B    Down
    {"[C", scan::kRight},      // ESC [ C    Right
    {"[D", scan::kLeft},       // ESC [ D    Left
    {"[F", scan::kEnd},        // ESC [ F    End
    {"[H", scan::kHome},       // ESC [ H    Home
    {"[P", scan::kF1},         // ESC [ 1;2P F1 with a modifier (xterm)
    {"[Q", scan::kF1 + 1},     // ESC [ 1;2Q F2 with a modifier
    {"[R", scan::kF1 + 2},     // ESC [ 1;2R F3 with a modifier
    {"[S", scan::kF1 + 3},     // ESC [ 1;2S F4 with a modifier
    {"[Z", scan::kShiftTab},   // ESC [ Z    Shift-Tab
    {"[[A", scan::kF1},        // ESC [ [ A  F1 (Linux console)
    {"[[B", scan::kF1 + 1},    // ESC [ [ B  F2
    {"[[C", scan::kF1 + 2},    // ESC [ [ C  F3
    {"[[D", scan::kF1 + 3},    // ESC [ [ D  F4
    {"[[E", scan::kF1 + 4},    // ESC [ [ E  F5
};

constexpr bool SequencesSorted() {
  for (size_t i = 1; i < std::size(kSequences); ++i) {
    if (!(kSequences[i - 1].bytes < kSequences[i].bytes)) return false;
  }
  return true;
}
static_assert(SequencesSorted(), "kSequences must stay sorted by bytes");

// ALT + a-z: the PC scan code of the letter's key.
constexpr std::array<uint8_t, 26> kLetterScan = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,  // a-m
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,  // n-z
};
// ALT + 1..9, 0 are 78h-81h; ALT + "-" 82h, ALT + "=" 83h.
constexpr uint8_t kAltDigitOne = 0x78;
constexpr uint8_t kAltZero = 0x81;
constexpr uint8_t kAltMinus = 0x82;
constexpr uint8_t kAltEquals = 0x83;

enum class Kind {
  kKey,         // a key
  kDrop,        // junk: dropped
  kUnfinished,  // needs more bytes, or the timeout
  kOverlong,    // a sequence past kMaxSequenceBytes: dropped, the rest skipped to its final byte
};

struct Unit {
  Kind kind;
  size_t length = 0;  // bytes the unit takes from the buffer
  std::string key;
};

Unit Key(size_t length, std::string key) { return {Kind::kKey, length, std::move(key)}; }
Unit Drop(size_t length) { return {Kind::kDrop, length, {}}; }
Unit Unfinished() { return {Kind::kUnfinished, 0, {}}; }

uint8_t At(std::string_view s, size_t i) { return static_cast<uint8_t>(s[i]); }

std::optional<uint8_t> AltScan(uint8_t c) {
  if (c >= 'a' && c <= 'z') return kLetterScan[c - 'a'];
  if (c >= 'A' && c <= 'Z') return kLetterScan[c - 'A'];
  if (c >= '1' && c <= '9') return static_cast<uint8_t>(kAltDigitOne + (c - '1'));
  if (c == '0') return kAltZero;
  if (c == '-') return kAltMinus;
  if (c == '=') return kAltEquals;
  return std::nullopt;
}

std::optional<uint8_t> FindSequence(std::string_view plain) {
  const auto* end = std::end(kSequences);
  const auto* it =
      std::lower_bound(std::begin(kSequences), end, plain,
                       [](const KeySequence& k, std::string_view s) { return k.bytes < s; });
  if (it == end || it->bytes != plain) return std::nullopt;
  return it->scan;
}

bool DigitsOnly(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The plain form of a complete sequence (the bytes after ESC): modifier
// parameters go, so ESC[1;5A is Up and ESC[15;2~ is F5. Anything with
// other parameters (a cursor report ESC[24;80R, private modes) has no plain
// form and is dropped.
std::optional<std::string> PlainForm(std::string_view seq) {
  const char intro = seq.front();
  const char final = seq.back();
  const std::string_view params = seq.substr(1, seq.size() - 2);
  const size_t semi = params.find(';');
  const std::string_view first = params.substr(0, semi);
  const std::string_view rest = semi == std::string_view::npos ? "" : params.substr(semi + 1);
  if (!DigitsOnly(first) || !DigitsOnly(rest)) return std::nullopt;
  std::string plain(1, intro);
  if (final == '~') {
    if (first.empty()) return std::nullopt;
    plain += first;
  } else if (intro == 'O') {
    // ESC O 2 P: some terminals put the modifier straight after the O.
    if (semi != std::string_view::npos) return std::nullopt;
  } else if (!params.empty() && !(first == "1" && semi != std::string_view::npos)) {
    return std::nullopt;
  }
  plain += final;
  return plain;
}

Unit ScanSequence(std::string_view buf) {
  // buf starts with ESC, then "[" or "O".
  if (buf[1] == '[' && buf.size() >= 3 && buf[2] == '[') {
    if (buf.size() < 4) return Unfinished();
    if (At(buf, 3) < 0x40 || At(buf, 3) > 0x7E) return Drop(3);
    const auto scan = FindSequence(buf.substr(1, 3));
    return scan ? Key(4, ExtendedKey(*scan)) : Drop(4);
  }
  for (size_t i = 2; i < buf.size(); ++i) {
    const uint8_t c = At(buf, i);
    if (c >= 0x40 && c <= 0x7E) {
      const auto plain = PlainForm(buf.substr(1, i));
      const auto scan = plain ? FindSequence(*plain) : std::nullopt;
      return scan ? Key(i + 1, ExtendedKey(*scan)) : Drop(i + 1);
    }
    if (c < 0x20 || c > 0x3F) return Drop(i);  // broken off; the byte is a key of its own
  }
  return Unfinished();
}

Unit ScanUtf8(std::string_view buf) {
  const uint8_t lead = At(buf, 0);
  size_t n = 0;
  char32_t cp = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    n = 2;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    n = 3;
    cp = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    n = 4;
    cp = lead & 0x07;
  } else {
    return Drop(1);
  }
  for (size_t i = 1; i < n; ++i) {
    if (i >= buf.size()) return Unfinished();
    if ((At(buf, i) & 0xC0) != 0x80) return Drop(i);
    cp = (cp << 6) | (At(buf, i) & 0x3F);
  }
  const int b = Cp437UpperFromUnicode(cp);
  return b >= 0 ? Key(n, std::string(1, static_cast<char>(b))) : Drop(n);
}

// The unit at the front of a non-empty buffer.
Unit ScanFront(std::string_view buf) {
  const uint8_t b0 = At(buf, 0);
  if (b0 >= 0x80) return ScanUtf8(buf);
  if (b0 == 0x7F) return Key(1, "\b");
  if (b0 != kEsc) return Key(1, std::string(1, static_cast<char>(b0)));
  if (buf.size() == 1) return Unfinished();
  const uint8_t b1 = At(buf, 1);
  if (b1 == '[' || b1 == 'O') {
    Unit u = ScanSequence(buf);
    if (u.kind == Kind::kUnfinished && buf.size() > KeyDecoder::kMaxSequenceBytes) {
      return {Kind::kOverlong, buf.size(), {}};
    }
    return u;
  }
  if (b1 < 0x20 || b1 >= 0x7F) return Key(1, "\x1b");
  if (const auto alt = AltScan(b1)) return Key(2, ExtendedKey(*alt));
  return Drop(2);
}

}  // namespace

std::span<const KeySequence> KeySequences() { return kSequences; }

std::optional<uint8_t> ScanOfSequence(std::string_view afterEsc) {
  if (afterEsc.size() < 2) return std::nullopt;
  if (afterEsc.size() == 3 && afterEsc.substr(0, 2) == "[[") return FindSequence(afterEsc);
  const auto plain = PlainForm(afterEsc);
  return plain ? FindSequence(*plain) : std::nullopt;
}

std::string ExtendedKey(uint8_t scanCode) { return std::string{'\0', static_cast<char>(scanCode)}; }

void KeyDecoder::Feed(std::string_view bytes, int64_t nowMs) {
  if (bytes.empty()) return;
  lastByteMs_ = nowMs;
  const size_t room = kMaxBuffered - std::min(kMaxBuffered, buf_.size());
  buf_.append(bytes.substr(0, room));
}

std::optional<std::string> KeyDecoder::Next(int64_t nowMs) {
  while (!buf_.empty()) {
    if (skipping_) {
      const uint8_t c = At(buf_, 0);
      if (c >= 0x20 && c <= 0x7E) buf_.erase(0, 1);
      if (c < 0x20 || c > 0x3F) skipping_ = false;
      continue;
    }
    Unit u = ScanFront(buf_);
    if (u.kind == Kind::kUnfinished) {
      if (nowMs - lastByteMs_ < escTimeoutMs_) return std::nullopt;
      if (buf_ == "\x1b") {
        u = Key(1, "\x1b");
      } else if (buf_ == "\x1bO") {
        u = Key(2, ExtendedKey(kLetterScan['o' - 'a']));
      } else {
        u = Drop(buf_.size());
      }
    } else if (u.kind == Kind::kOverlong) {
      skipping_ = true;
    }
    buf_.erase(0, u.length);
    if (u.kind != Kind::kKey) continue;
    const bool wasAfterCr = afterCr_;
    afterCr_ = u.key == "\r";
    if (u.key == "\n") {
      if (wasAfterCr) continue;
      u.key[0] = '\r';
    }
    return u.key;
  }
  return std::nullopt;
}

int KeyDecoder::PendingMs(int64_t nowMs) const {
  if (buf_.empty() || skipping_) return buf_.empty() ? -1 : 0;
  if (ScanFront(buf_).kind != Kind::kUnfinished) return 0;
  const int64_t left = escTimeoutMs_ - (nowMs - lastByteMs_);
  return static_cast<int>(std::clamp<int64_t>(left, 0, escTimeoutMs_));
}

}  // namespace rb
