#include "serial/caller_charset.h"

#include "platform/cp437.h"

namespace rb {

std::string Cp437ToUtf8Text(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size() + cp437.size() / 2);
  for (char ch : cp437) {
    const auto b = static_cast<uint8_t>(ch);
    if (b < 0x80) {
      out.push_back(ch);
    } else {
      out.append(Cp437ToUtf8(b));
    }
  }
  return out;
}

void Utf8KeyReader::Finish(std::deque<uint8_t>& out) {
  need_ = 0;
  // Over-long forms and UTF-16 halves are not characters.
  if (cp_ < min_ || (cp_ >= 0xD800 && cp_ <= 0xDFFF) || cp_ > 0x10FFFF) return;
  if (cp_ < 0x80) {
    out.push_back(static_cast<uint8_t>(cp_));
    return;
  }
  const int b = Cp437UpperFromUnicode(cp_);
  out.push_back(b < 0 ? static_cast<uint8_t>('?') : static_cast<uint8_t>(b));
}

void Utf8KeyReader::Feed(uint8_t byte, std::deque<uint8_t>& out) {
  if (need_ > 0) {
    if ((byte & 0xC0) == 0x80) {
      cp_ = (cp_ << 6) | (byte & 0x3F);
      if (--need_ == 0) Finish(out);
      return;
    }
    // Broken off: what came so far is dropped, this byte starts afresh.
    need_ = 0;
  }
  if (byte < 0x80) {
    out.push_back(byte);
  } else if ((byte & 0xE0) == 0xC0) {
    cp_ = byte & 0x1F;
    need_ = 1;
    min_ = 0x80;
  } else if ((byte & 0xF0) == 0xE0) {
    cp_ = byte & 0x0F;
    need_ = 2;
    min_ = 0x800;
  } else if ((byte & 0xF8) == 0xF0) {
    cp_ = byte & 0x07;
    need_ = 3;
    min_ = 0x10000;
  }
  // A stray continuation byte or F8h-FFh: dropped.
}

}  // namespace rb
