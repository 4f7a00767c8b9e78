// The two top-ten bulletins as bytes: the plain one that the door shows
// line by line and a BBS can list to its callers, and the ANSI colour one
// for BBS menus. Pure: the list, the title and the moment of writing in,
// the file's bytes out (CR LF line ends).
#pragma once
#include <string>
#include <string_view>

#include "bulletin/top_ten_data.h"

namespace rb {

// The moment the bulletins say they were updated: "MM-DD-YYYY", "HH:MM".
struct BulletinStamp {
  std::string date;
  std::string time;
};

// Plain bulletin: centred title and "Last updated on ..." lines, a rule of
// "=", the ten entries with their numbers ending in column 12 and scores
// right-aligned in columns 57-66, and a closing rule: always 14 lines. A
// name is shown cut to the 42 characters that fit before column 57 (and
// with control bytes as "?"). A score longer than ten characters is
// written whole, pushing past 66.
std::string FormatPlainBulletin(const TopTen& list, std::string_view programTitle,
                                const BulletinStamp& stamp);

// ANSI bulletin: the same lines positioned with cursor-forward sequences
// and coloured (title white, date light green, rules yellow, first place
// light red, the rest light cyan), scores in columns 61-70, names shown as
// in the plain one. The closing rule ends with ESC "[0m" before its CR LF.
std::string FormatAnsiBulletin(const TopTen& list, std::string_view programTitle,
                               const BulletinStamp& stamp);

}  // namespace rb
