// Rows 24 and 25 of the local screen belong to the sysop: the status line
// about the caller, or the help line listing the sysop's keys. Both are
// built here as plain cells from the session's values (no I/O), then
// copied onto the local screen by ShowSysopRows. Nothing of them ever
// goes to the caller's line.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "base/caller_record.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/text_screen.h"

namespace rb {

struct DisplayState;

// The two rows, row 24 first, 80 cells each.
struct SysopRows {
  std::array<Cell, 2 * TextScreen::kCols> cells;
  Cell At(int row, int col) const { return cells[(row - 24) * TextScreen::kCols + (col - 1)]; }
  // The characters of one row, columns from..to.
  std::string Text(int row, int from = 1, int to = TextScreen::kCols) const;
};

// The status line about caller `c` under the program's `title`, with
// `timeLeft` (the time accounting's result; not recomputed) at `now`.
SysopRows StatusRows(const CallerRecord& c, const std::string& title, int16_t timeLeft,
                     const LocalTime& now);

// The help line: the key legend (the PCBoard one for drop-file types 1
// and 2) and the three switches.
SysopRows HelpRows(const CallerRecord& c);

// TimesOn as the status line writes it: " 7 ", "42", "123", "1,234",
// "12,345". A negative count (only a broken drop file gives one) is
// written like 0-9: sign, digits, blank.
std::string TimesOnText(int16_t timesOn);

// Column of the title: (79 - length) / 2 to the nearest whole number,
// halves to the even one; two past `penCol` (the column after the user
// name) when the name already reaches beyond it; never left of column 1.
int TitleColumn(size_t titleLength, int penCol);

// Draws `rows` on the local screen and gives the program its window back:
// rows 1-23, colour 15 on 0, the cursor visible at the program's cursor.
void ShowSysopRows(LocalConsole& console, const DisplayState& display, const SysopRows& rows);

}  // namespace rb
