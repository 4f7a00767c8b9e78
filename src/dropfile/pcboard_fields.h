// Field encodings of PCBoard's binary records, read and written by explicit
// little-endian offsets on a byte buffer. A field that does not lie inside
// the buffer reads as what of it is there (a number as zero) and is not
// written, so a record shorter than its layout is never grown or cut.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rb::pcb {

using Bytes = std::vector<uint8_t>;
using ByteView = std::span<const uint8_t>;

uint8_t GetByte(ByteView b, size_t off);
void PutByte(Bytes& b, size_t off, uint8_t v);

// int16: 16-bit little-endian two's complement.
int16_t GetInt16(ByteView b, size_t off);
// Stores the low 16 bits of v.
void PutInt16(Bytes& b, size_t off, int32_t v);

// The n bytes as they are; fewer where the buffer ends inside the field.
std::string GetRaw(ByteView b, size_t off, size_t n);

// text n. PCBoard pads with blanks, other hosts with NULs (C strings), so
// both are padding: every NUL becomes a blank, then blanks are trimmed at
// both ends.
std::string GetText(ByteView b, size_t off, size_t n);
// Left-aligned, padded with blanks, cut to n.
void PutText(Bytes& b, size_t off, size_t n, std::string_view text);
// Left-aligned, cut to n, padded the way the field is padded now: with
// NULs when its last byte is a NUL, else with blanks.
void PutFieldText(Bytes& b, size_t off, size_t n, std::string_view text);
// A field the door did not change keeps the bytes the host wrote (its
// padding, a leading blank): `text` goes in only when it differs from
// what the field reads as, through PutFieldText.
void PutChangedText(Bytes& b, size_t off, size_t n, std::string_view text);

// USERS.SYS alias: position by position up to n, a NUL there becomes a
// blank and the text is trimmed at once. Trimming a leading blank shifts
// the text left, so a NUL that moves onto an examined position survives;
// PCBoard doors have always read the alias this way.
std::string GetAliasText(ByteView b, size_t off, size_t n);
// Left-aligned, padded with NULs, cut to n.
void PutNulText(Bytes& b, size_t off, size_t n, std::string_view text);

// flag2: "-1" is true, anything else false; written "-1" / " 0".
bool GetFlag2(ByteView b, size_t off);
void PutFlag2(Bytes& b, size_t off, bool on);
// Written only when `on` differs from what the field reads as, so a false
// the host wrote as "0 " or two NULs comes back as it was.
void PutChangedFlag2(Bytes& b, size_t off, bool on);

// Characters start..start+n-1 (1-based) of s, cut at its end like MID$.
std::string Mid(std::string_view s, size_t start, size_t n);

}  // namespace rb::pcb
