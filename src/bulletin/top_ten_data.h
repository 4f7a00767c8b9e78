// The top-ten list as values: the data file's text (line 1 the plain
// bulletin's path, then ten lines "score,name"), the rules that put a
// caller's score on the list, and the ANSI bulletin's derived file name.
// Pure: no files, no clock.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rb {

struct TopTenEntry {
  int32_t score = 0;
  std::string name;
};

struct TopTen {
  std::string bulletinPath;             // line 1, kept exactly as read
  std::array<TopTenEntry, 10> entries;  // entries[0] is the best
};

// The ANSI bulletin's name beside the plain one: the directory part (up to
// the last "\" or "/") is kept; in the file name the part before the first
// "." gets "G" appended, cut to 7 characters first when the "." stood in
// position 9; a name without "." is cut to 7 when it has 8 or more
// characters, then gets "G". RATBON.BLT -> RATBONG.BLT, BULLETIN.TXT ->
// BULLETIG.TXT, BLT12 -> BLT12G. "/" counts as a separator too, so a Linux
// path with a dot in a folder name keeps its folder.
std::string AnsiBulletinName(std::string_view bulletinPath);

// Contents of a data file made from nothing: "<STEM>.BLT" and ten
// "0,NO NAME" lines, CR LF line ends.
std::string NewTopTenData(std::string_view programStem);

// Reads data-file bytes (CR LF, LF or mixed line ends; stops at 1Ah). Line 1
// whole; lines 2-11: before the first comma the score (blanks ignored,
// halves to even, clamped to 32 bits), after it the name, which may hold
// further commas; a line without a comma is score 0 and an empty name.
// False when there are fewer than 11 lines.
bool TryParseTopTenData(std::string_view bytes, TopTen& out);
// The same, fewer than 11 lines being failure 62 at `location`.
TopTen ParseTopTenData(std::string_view bytes, int location);

// Line 1, then each entry as the score's display form (" 12 ", "-3 "), a
// comma and the name; CR LF line ends.
std::string FormatTopTenData(const TopTen& list);

// The first entry that names the caller `userName` (SameCaller: letter
// case and what cleaning removes do not count).
std::optional<size_t> FindEntry(const TopTen& list, std::string_view userName);

// The caller's score goes onto the list: an entry found by FindEntry takes
// the score (higher or lower) and keeps its stored spelling; otherwise a
// score above entry 10's replaces entry 10 under the name as NameCase gives
// it. Then SortTopTen.
void PostToList(TopTen& list, std::string_view userName, int32_t score);

// Scans from the top for the first entry that scores less than the one
// below it, swaps the two and starts again; equal scores never swap, so the
// older of two equal entries stays above.
void SortTopTen(TopTen& list);

}  // namespace rb
