// Byte-level field access for the PCBoard records (see pcboard_fields.h).
#include "dropfile/pcboard_fields.h"

#include <algorithm>

#include "base/numbers.h"

namespace rb::pcb {

namespace {

// Tests off against size before subtracting, so off + n is never computed and cannot wrap; with
// size 128, off 126 and n 2 fits, off 127 does not.
bool Inside(size_t size, size_t off, size_t n) { return off <= size && n <= size - off; }

}  // namespace

uint8_t GetByte(ByteView b, size_t off) { return Inside(b.size(), off, 1) ? b[off] : 0; }

void PutByte(Bytes& b, size_t off, uint8_t v) {
  if (Inside(b.size(), off, 1)) b[off] = v;
}

int16_t GetInt16(ByteView b, size_t off) {
  if (!Inside(b.size(), off, 2)) return 0;
  // Low byte first, then high: bytes 0xFE 0xFF give 0xFFFE, read back as -2.
  return static_cast<int16_t>(static_cast<uint16_t>(b[off] | (b[off + 1] << 8)));
}

void PutInt16(Bytes& b, size_t off, int32_t v) {
  if (!Inside(b.size(), off, 2)) return;
  // Going through uint32_t and masking keeps only the low 16 bits, so 70000 (0x11170) is stored as
  // 0x70, 0x11 and reads back as 4464.
  auto u = static_cast<uint32_t>(v);
  b[off] = static_cast<uint8_t>(u & 0xFF);
  b[off + 1] = static_cast<uint8_t>((u >> 8) & 0xFF);
}

std::string GetRaw(ByteView b, size_t off, size_t n) {
  if (off >= b.size()) return "";
  return std::string(reinterpret_cast<const char*>(b.data() + off), std::min(n, b.size() - off));
}

std::string GetText(ByteView b, size_t off, size_t n) {
  std::string s = GetRaw(b, off, n);
  std::replace(s.begin(), s.end(), '\0', ' ');
  return TrimBlanks(s);
}

void PutText(Bytes& b, size_t off, size_t n, std::string_view text) {
  if (!Inside(b.size(), off, n)) return;
  for (size_t i = 0; i < n; ++i) {
    b[off + i] = i < text.size() ? static_cast<uint8_t>(text[i]) : ' ';
  }
}

void PutFieldText(Bytes& b, size_t off, size_t n, std::string_view text) {
  if (!Inside(b.size(), off, n) || n == 0) return;
  // The pad is chosen from the field's last byte before the loop overwrites it; a text of n or
  // more characters leaves no padding at all.
  const uint8_t pad = b[off + n - 1] == 0 ? 0 : ' ';
  for (size_t i = 0; i < n; ++i) {
    b[off + i] = i < text.size() ? static_cast<uint8_t>(text[i]) : pad;
  }
}

void PutChangedText(Bytes& b, size_t off, size_t n, std::string_view text) {
  // The comparison is with the trimmed, NUL-blanked reading, so " AB" or "AB\0" against "AB"
  // writes nothing.
  if (GetText(b, off, n) != text) PutFieldText(b, off, n, text);
}

std::string GetAliasText(ByteView b, size_t off, size_t n) {
  std::string s = GetRaw(b, off, n);
  for (size_t i = 0; i < n; ++i) {
    // Each trim can shorten s below n, hence the size check on every position.
    if (i < s.size() && s[i] == '\0') {
      s[i] = ' ';
      s = TrimBlanks(s);
    }
  }
  return s;
}

void PutNulText(Bytes& b, size_t off, size_t n, std::string_view text) {
  if (!Inside(b.size(), off, n)) return;
  for (size_t i = 0; i < n; ++i) {
    b[off + i] = i < text.size() ? static_cast<uint8_t>(text[i]) : 0;
  }
}

// A field cut short by the buffer's end reads fewer than two bytes and so reads false.
bool GetFlag2(ByteView b, size_t off) { return GetRaw(b, off, 2) == "-1"; }

void PutFlag2(Bytes& b, size_t off, bool on) { PutText(b, off, 2, on ? "-1" : " 0"); }

void PutChangedFlag2(Bytes& b, size_t off, bool on) {
  if (GetFlag2(b, off) != on) PutFlag2(b, off, on);
}

std::string Mid(std::string_view s, size_t start, size_t n) {
  // Position 0 is outside 1-based counting and gives empty; Mid("940105", 3, 2) is "01".
  if (start == 0 || start > s.size()) return "";
  return std::string(s.substr(start - 1, n));
}

}  // namespace rb::pcb
