// Numbers in text, the way the door's files and callers write them.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace rb {

// Lenient reading: blanks anywhere are ignored, an optional sign, digits,
// an optional fraction and exponent; reading stops at the first character
// that cannot continue the number; no digits give 0. "&H1F" style hex is
// not recognised (no drop file writes it).
double LenientValue(std::string_view text);

// Round to the nearest integer, halves to the even neighbour, and check the
// range: a value outside int16 / int32 raises failure 6 (Overflow) at
// `location`.
int16_t RoundToInt16(double v, int location);
int32_t RoundToInt32(double v, int location);

// LenientValue + rounding without a range failure: values beyond int32 are
// clamped. Used where outside input must never end the run.
int64_t RoundClamped(double v);

// Display form of a number: " 12 " / "-12 " (sign or blank, digits, blank).
std::string PrintedNumber(int64_t v);

// Decimal text without blanks ("12", "-12").
std::string DecimalText(int64_t v);

// Trims blanks (space only) on both sides / right side / left side.
std::string TrimBlanks(std::string_view s);
std::string TrimRight(std::string_view s);
std::string TrimLeft(std::string_view s);

// ASCII upper / lower case; bytes above 127 are left alone.
std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);

}  // namespace rb
