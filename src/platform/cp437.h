// Code page 437, the PC's character set, and Unicode. The local screen holds
// CP437 bytes; the sysop's terminal speaks UTF-8, and keys typed there come
// back as UTF-8 too.
#pragma once
#include <cstdint>
#include <string_view>

namespace rb {

// The UTF-8 text of the glyph the PC shows for byte `b`: control bytes show
// as the PC's pictures (smileys, card suits, arrows), 0 as a blank.
std::string_view Cp437ToUtf8(uint8_t b);

// The byte 80h-FFh whose glyph is the Unicode code point `cp`, or -1 when
// the upper half of the code page has no such glyph. Keys typed as accented
// letters or line drawing become these bytes.
int Cp437UpperFromUnicode(char32_t cp);

}  // namespace rb
