/*
 * Reads numbers the lenient way drop files and callers write them, rounds doubles to whole
 * numbers, and gives the two decimal text forms, space-only trimming and ASCII case changes.
 * LenientValue's result goes either to RoundToInt16 or RoundToInt32, which raise failure 6 at the
 * caller's location when out of range, or to RoundClamped, which never fails. All three round
 * through one helper, so they agree on halves.
 */
#include "base/numbers.h"

#include <cmath>
#include <limits>

#include "base/errors.h"

namespace rb {

double LenientValue(std::string_view text) {
  // Blanks and tabs are dropped before parsing, so "1 2" reads as 12 and "- 5" as -5.
  std::string s;
  s.reserve(text.size());
  for (char c : text) {
    if (c != ' ' && c != '\t') s.push_back(c);
  }
  size_t i = 0;
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    neg = s[i] == '-';
    ++i;
  }
  // Collect mantissa digits ourselves: strtod would accept "inf", "nan" and
  // hex, none of which a drop file or a caller means.
  std::string num;
  bool digits = false;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
    num.push_back(s[i++]);
    digits = true;
  }
  if (i < s.size() && s[i] == '.') {
    num.push_back(s[i++]);
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
      num.push_back(s[i++]);
      digits = true;
    }
  }
  // With no digit before or after the point, as in "", "-" or ".", the result is 0.
  if (!digits) return 0.0;
  // D counts as an exponent mark like E. The exponent is added only when it has digits, so "12E"
  // reads as 12.
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
    size_t j = i + 1;
    std::string exp = "e";
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) exp.push_back(s[j++]);
    bool expDigits = false;
    // The exponent text stops at 8 characters, "e" and sign included. Digits past that are
    // ignored, so "1E12345678" reads as 1e1234567.
    while (j < s.size() && s[j] >= '0' && s[j] <= '9' && exp.size() < 8) {
      exp.push_back(s[j++]);
      expDigits = true;
    }
    if (expDigits) num += exp;
  }
  double v = std::strtod(num.c_str(), nullptr);
  // An exponent too large, as in "1E999", gives the largest double instead of infinity. The sign
  // is applied after this check, so a negative gives minus that value.
  if (!std::isfinite(v)) v = std::numeric_limits<double>::max();
  return neg ? -v : v;
}

// Halves go to the even neighbour only under the default rounding mode: 2.5 gives 2 and 3.5 gives
// 4.
static double RoundHalfEven(double v) { return std::nearbyint(v); }  // default FE_TONEAREST

int16_t RoundToInt16(double v, int location) {
  double r = RoundHalfEven(v);
  // The check is written negated so that NaN, which fails every comparison, also raises failure 6.
  if (!(r >= -32768.0 && r <= 32767.0)) throw RunError(fail::kOverflow, location);
  return static_cast<int16_t>(r);
}

int32_t RoundToInt32(double v, int location) {
  double r = RoundHalfEven(v);
  if (!(r >= -2147483648.0 && r <= 2147483647.0)) throw RunError(fail::kOverflow, location);
  return static_cast<int32_t>(r);
}

int64_t RoundClamped(double v) {
  double r = RoundHalfEven(v);
  // NaN gives 0, and values past int32 are pinned to its ends: 3e9 gives 2147483647.
  if (std::isnan(r)) return 0;
  if (r > 2147483647.0) return 2147483647LL;
  if (r < -2147483648.0) return -2147483648LL;
  return static_cast<int64_t>(r);
}

std::string DecimalText(int64_t v) { return std::to_string(v); }

std::string PrintedNumber(int64_t v) {
  // Zero and positives get a leading blank: 12 gives " 12 ", -12 gives "-12 ", 0 gives " 0 ".
  return v < 0 ? std::to_string(v) + " " : " " + std::to_string(v) + " ";
}

std::string TrimBlanks(std::string_view s) { return TrimLeft(TrimRight(s)); }

std::string TrimRight(std::string_view s) {
  size_t e = s.size();
  while (e > 0 && s[e - 1] == ' ') --e;
  return std::string(s.substr(0, e));
}

std::string TrimLeft(std::string_view s) {
  size_t b = 0;
  while (b < s.size() && s[b] == ' ') ++b;
  return std::string(s.substr(b));
}

std::string UpperCase(std::string_view s) {
  std::string r(s);
  for (char& c : r) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return r;
}

std::string LowerCase(std::string_view s) {
  std::string r(s);
  for (char& c : r) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return r;
}

}  // namespace rb
