// The caller's character set when the caller's terminal decodes UTF-8: the
// door's bytes are code page 437, so each byte of the upper half goes out
// as the UTF-8 text of its glyph, and what the terminal types in UTF-8
// comes back as one CP437 byte per character. Control bytes and escape
// sequences are plain ASCII and pass as they are.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace rb {

// `cp437` with every byte 80h-FFh replaced by its glyph in UTF-8.
std::string Cp437ToUtf8Text(std::string_view cp437);

// Turns the bytes a UTF-8 terminal sends into CP437, one byte at a time.
// A character the code page has no glyph for becomes "?"; bytes that are no
// part of well-formed UTF-8 are dropped (a terminal that said it speaks
// UTF-8 sends nothing else). An unfinished character waits for the rest.
class Utf8KeyReader {
 public:
  // Appends to `out` what `byte` completes (nothing while a character is
  // unfinished).
  void Feed(uint8_t byte, std::deque<uint8_t>& out);
  // Forgets an unfinished character.
  void Reset() { need_ = 0; }

 private:
  void Finish(std::deque<uint8_t>& out);
  char32_t cp_ = 0;
  int need_ = 0;      // continuation bytes still to come
  char32_t min_ = 0;  // the least code point this length may carry
};

}  // namespace rb
