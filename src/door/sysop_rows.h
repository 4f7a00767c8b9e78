// Rows 24 and 25 of the local screen belong to the sysop: the status line
// about the caller, or the help line listing the sysop's keys. Both are
// built here as plain cells from the session's values (no I/O), then
// copied onto the local screen by ShowSysopRows. Nothing of them ever
// goes to the caller's line.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "platform/clock.h"
#include "platform/text_screen.h"

namespace rb {

struct Session;

// The two rows, row 24 first, 80 cells each.
struct SysopRows {
  std::array<Cell, 2 * TextScreen::kCols> cells;
  Cell At(int row, int col) const { return cells[(row - 24) * TextScreen::kCols + (col - 1)]; }
  // The characters of one row, columns from..to.
  std::string Text(int row, int from = 1, int to = TextScreen::kCols) const;
};

// The status line as the values of the session and the time `now` give it.
// Reads the time accounting's results; does not recompute them.
SysopRows StatusRows(const Session& s, const LocalTime& now);

// The help line: the key legend (the PCBoard one for drop-file types 1
// and 2) and the three switches.
SysopRows HelpRows(const Session& s);

// TimesOn as the status line writes it: " 7 ", "42", "123", "1,234",
// "12,345". A negative count (only a broken drop file gives one) is
// written like 0-9: sign, digits, blank.
std::string TimesOnText(int16_t timesOn);

// Column of the title: (79 - length) / 2 to the nearest whole number,
// halves to the even one; two past `penCol` (the column after the user
// name) when the name already reaches beyond it; never left of column 1.
int TitleColumn(size_t titleLength, int penCol);

// Draws `rows` on the local screen and gives the program its window back:
// rows 1-23, colour 15 on 0, the cursor visible at CursorRow, CursorCol.
void ShowSysopRows(Session& s, const SysopRows& rows);

}  // namespace rb
