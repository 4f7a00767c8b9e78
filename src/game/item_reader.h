// Item-by-item reading of the game's small data files (ratbon.day,
// ratbon.cfg, ratbon.dat and the top-ten data file at the end of a run):
// the comma-and-line separated items that a BASIC program writes with
// WRITE # and reads back with INPUT #. Pure: bytes in, items out.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace rb {

// Reads up to `count` items from the start of `bytes`:
// - items are separated by a comma or by one line end (CR LF, LF, or a lone
//   CR); an empty line is therefore one empty item;
// - blanks (spaces) before an item are skipped;
// - an item that begins with a double quote runs to the next double quote
//   (commas and line ends inside belong to it) and the quotes are dropped;
//   anything after the closing quote up to the separator is dropped too;
// - any other item runs to the next comma or line end; its trailing blanks
//   are kept (the number reader ignores them, so " 12 ," reads as 12);
// - an end-of-file marker (1Ah) ends the data, as DOS text files do.
// There is no item once only blanks remain. Returns fewer than `count`
// items when the data runs out; never throws.
std::vector<std::string> ReadItemsUpTo(std::string_view bytes, size_t count);

// As ReadItemsUpTo, but fewer than `count` items is failure 62 (input past
// end) at `location`.
std::vector<std::string> ReadItems(std::string_view bytes, size_t count, int location);

// A score item as a signed 32-bit number: the lenient reading of numbers in
// text, halves to the even neighbour, values beyond 32 bits clamped so a
// hand-edited file cannot end the run.
int32_t ScoreItemValue(std::string_view item);

}  // namespace rb
