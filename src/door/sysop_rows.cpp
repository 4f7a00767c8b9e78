// The sysop's rows 24-25 as cells: the status line, the help line and the
// small formatting rules they share.
#include "door/sysop_rows.h"

#include <algorithm>
#include <string_view>

#include "base/numbers.h"
#include "door/state.h"

namespace rb {
namespace {

constexpr int kCols = TextScreen::kCols;
constexpr uint8_t kRowsAttr = 0x70;  // black on light grey, the rows' ground

uint8_t Attribute(int fg, int bg) {
  return static_cast<uint8_t>((fg & 0x0F) | ((bg & 0x07) << 4) | ((fg & 0x10) != 0 ? 0x80 : 0));
}

// Writes text into the two rows like PRINT on the PC, except that text
// running past column 80 is cut there instead of wrapping onto row 25:
// a user name too long for the row must not overwrite the second row.
class RowPen {
 public:
  explicit RowPen(SysopRows& rows) : rows_(rows) {}
  void Move(int row, int col) {
    row_ = row;
    col_ = col;
  }
  void Colour(int fg, int bg) { attr_ = Attribute(fg, bg); }
  void Write(std::string_view text) {
    for (char ch : text) {
      if (col_ >= 1 && col_ <= kCols) {
        rows_.cells[(row_ - 24) * kCols + (col_ - 1)] = Cell{static_cast<uint8_t>(ch), attr_};
      }
      ++col_;
    }
  }
  // The column the next character would go to; may lie beyond column 80.
  int Col() const { return col_; }

 private:
  SysopRows& rows_;
  int row_ = 24;
  int col_ = 1;
  uint8_t attr_ = kRowsAttr;
};

SysopRows BlankRows() {
  SysopRows rows;
  rows.cells.fill(Cell{' ', kRowsAttr});
  return rows;
}

// The node number in yellow on red at the start of row 24, padded to two
// columns when it has one digit; leaves the pen in the rows' colour.
void NodeField(RowPen& pen, int16_t node) {
  pen.Move(24, 1);
  pen.Colour(14, 4);
  pen.Write(DecimalText(node) + (node < 10 ? " " : ""));
  pen.Colour(0, 7);
}

// A minute count right-aligned at the end of the row's number field: three
// columns from 71, or four from 70 once it passes 999. A count wider than
// its field starts at the field's first column and runs on to the right.
void MinutesField(RowPen& pen, int row, int16_t minutes) {
  const bool wide = minutes > 999;
  const size_t width = wide ? 4 : 3;
  std::string text = DecimalText(minutes);
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  pen.Move(row, wide ? 70 : 71);
  pen.Write(text);
}

std::string WithThousands(int value) {
  std::string digits = std::to_string(value);
  return digits.substr(0, digits.size() - 3) + "," + digits.substr(digits.size() - 3);
}

const char* YesNo(bool flag) { return flag ? "Y" : "N"; }

}  // namespace

std::string SysopRows::Text(int row, int from, int to) const {
  std::string out;
  for (int col = from; col <= to; ++col) out.push_back(static_cast<char>(At(row, col).ch));
  return out;
}

std::string TimesOnText(int16_t timesOn) {
  if (timesOn >= 1000) return WithThousands(timesOn);
  if (timesOn >= 10) return std::to_string(timesOn);
  return PrintedNumber(timesOn);
}

int TitleColumn(size_t titleLength, int penCol) {
  const long diff = 79 - static_cast<long>(std::min<size_t>(titleLength, 10000));
  long column = diff >= 0 ? diff / 2 : -((-diff + 1) / 2);  // floor(diff / 2)
  if (diff % 2 != 0 && column % 2 != 0) ++column;           // a half goes to the even one
  if (penCol > column) column = penCol + 2;
  return static_cast<int>(std::max(column, 1L));
}

SysopRows StatusRows(const CallerRecord& c, const std::string& title, int16_t timeLeft,
                     const LocalTime& now) {
  SysopRows rows = BlankRows();
  RowPen pen(rows);
  NodeField(pen, c.NodeNumber);
  std::string who = "(" + c.ConnectSpeed;
  if (!c.LocalOnly && c.ErrorCorrecting) who += "E";
  pen.Write(who + ") " + c.UserName);

  pen.Move(24, TitleColumn(title.size(), pen.Col()));
  pen.Write(title);
  MinutesField(pen, 24, c.MinutesOnline);
  if (c.DropFileType == 1 || c.DropFileType == 2) {
    pen.Move(24, 74);
    pen.Colour(16, 7);
    pen.Write(c.SysopNextFlag);
    pen.Colour(0, 7);
  }
  pen.Move(24, 75);
  pen.Write(c.LogonTime);

  pen.Move(25, 1);
  pen.Write(c.AnsiTerminal ? "G" : "A");
  pen.Move(25, 3);
  pen.Write("(" + c.LastCallDate + ")  ");
  // Nothing ever gave the number in "Sec(...)" a value; it reads 0.
  pen.Move(25, 15);
  pen.Write("Sec(0)=" + DecimalText(c.SecurityLevel));
  pen.Move(25, 27);
  pen.Write("Times On=" + TimesOnText(c.TimesOn) + "  Up:Dn=" + DecimalText(c.Uploads) + ":" +
            DecimalText(c.Downloads));
  pen.Move(25, 60);
  pen.Write("HOME=Help");
  MinutesField(pen, 25, timeLeft);
  pen.Move(25, 75);
  pen.Write(TimeText(now).substr(0, 5));
  return rows;
}

SysopRows HelpRows(const CallerRecord& c) {
  SysopRows rows = BlankRows();
  RowPen pen(rows);
  NodeField(pen, c.NodeNumber);
  if (c.DropFileType == 1 || c.DropFileType == 2) {
    pen.Write(
        "ALT-N = NEXT   ALT-X = DOS    \x18 = Time+   \x19 = Time-   \x1a = Level+   "
        "\x1b = Level-");
  } else {
    pen.Write(
        " \x18 = Add Time     \x19 = Subtract Time     \x1a = Add Level     "
        "\x1b = Subtract Level ");
  }
  pen.Move(25, 1);
  pen.Write("  F3=Print[ ]  F4=Page[ ]  F5=Shell  F7=Alarm[ ]  F8=Dump  F9=Display  F10=Chat");
  pen.Move(25, 12);
  pen.Write(YesNo(c.PrinterOn));
  pen.Move(25, 24);
  pen.Write(YesNo(c.PageBell));
  pen.Move(25, 47);
  pen.Write(YesNo(c.CallerAlarm));
  return rows;
}

void ShowSysopRows(LocalConsole& console, const DisplayState& display, const SysopRows& rows) {
  TextScreen& scr = console.Screen();
  scr.SetCursorVisible(false);
  scr.SetWindow(1, TextScreen::kRows);
  for (int row = 24; row <= 25; ++row) {
    for (int col = 1; col <= kCols; ++col) scr.Put(row, col, rows.At(row, col));
  }
  scr.SetWindow(1, 23);
  scr.SetColor(15, 0);
  scr.SetCursor(display.CursorRow, display.CursorCol);
  scr.SetCursorVisible(true);
}

}  // namespace rb
