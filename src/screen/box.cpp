// Framed boxes for the menus and bulletins: frame, optional fill, a title
// set into the top line and a shadow that repaints what lies behind the box
// one row down and two columns right, dimmed. Every piece goes through
// Display, so the caller's terminal and the local screen get the same box.
#include "screen/box.h"

#include <algorithm>
#include <cstdint>

#include "screen/display.h"

namespace rb {
namespace {

struct FrameChars {
  char topLeft, topRight, bottomLeft, bottomRight, vertical, horizontal, titleLeft, titleRight;
};

constexpr FrameChars kFrames[] = {
    {'\xDA', '\xBF', '\xC0', '\xD9', '\xB3', '\xC4', '\xB4', '\xC3'},  // 1 single
    {'\xC9', '\xBB', '\xC8', '\xBC', '\xBA', '\xCD', '\xB5', '\xC6'},  // 2 double
    {'\xD6', '\xB7', '\xD3', '\xBD', '\xBA', '\xC4', '\xB4', '\xC3'},  // 3 double verticals
    {'\xD5', '\xB8', '\xD4', '\xBE', '\xB3', '\xCD', '\xB5', '\xC6'},  // 4 double horizontals
};
constexpr FrameChars kBlankFrame = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};

const FrameChars& FrameFor(int16_t style) {
  return style >= 1 && style <= 4 ? kFrames[style - 1] : kBlankFrame;
}

std::string Repeat(char c, int64_t n) {
  return std::string(static_cast<size_t>(std::max<int64_t>(n, 0)), c);
}

// A frame piece: the frame colours, no markup, no options.
void Piece(OutputPort& out, const std::string& text, int16_t fg, int16_t bg, int row, int col) {
  Display(out, text,
          {.fg = fg, .bg = bg, .row = static_cast<int16_t>(row), .col = static_cast<int16_t>(col)});
}

// The cells (row, first..last) shown again from the local screen: their own
// characters, in the dimmed colour of the last cell read, on the shadow
// background. Cells off the screen are skipped.
void ShadowSegment(OutputPort& out, int row, int first, int last, int16_t shadow) {
  if (row < 1 || row > TextScreen::kRows) return;
  const TextScreen& screen = out.console.Screen();
  first = std::max(first, 1);
  last = std::min(last, TextScreen::kCols);
  if (first > last) return;
  std::string chars;
  int16_t colour = 8;
  for (int col = first; col <= last; ++col) {
    const Cell cell = screen.At(row, col);
    chars.push_back(static_cast<char>(cell.ch));
    const int dimmed = (cell.attr & 15) - 8;
    colour = static_cast<int16_t>(dimmed >= 1 ? dimmed : 8);
  }
  Piece(out, chars, colour, shadow, row, first);
}

}  // namespace

void BoxIt(OutputPort& out, const BoxOptions& box) {
  BoxOptions copy = box;
  BoxIt(out, copy);
}

void BoxIt(OutputPort& out, BoxOptions& box) {
  auto& [top, left, bottom, right, style, frameFg, frameBg, fillFg, fillBg, fillChar, shadow, title,
         titleFg, titleBg] = box;
  const FrameChars& f = FrameFor(style);
  const int inner = right - left - 1;
  if (static_cast<int64_t>(title.size()) > inner - 4) title.clear();
  const bool filling = fillFg != 0 || fillBg != 0;
  const bool shadowed = shadow >= 0 && shadow <= 7;

  if (title.empty()) {
    Piece(out, f.topLeft + Repeat(f.horizontal, inner) + f.topRight, frameFg, frameBg, top, left);
  } else {
    const std::string shown = " " + title + " ";
    const int64_t rest = inner - static_cast<int64_t>(shown.size());
    const int64_t n = rest / 2 - 1;
    Piece(out, f.topLeft + Repeat(f.horizontal, n) + f.titleLeft, frameFg, frameBg, top, left);
    Display(out, shown, {.fg = titleFg, .bg = titleBg});
    Display(out, f.titleRight + Repeat(f.horizontal, n + rest % 2) + f.topRight,
            {.fg = frameFg, .bg = frameBg});
  }

  const std::string vertical(1, f.vertical);
  const std::string fill = Repeat(static_cast<char>(fillChar & 0xFF), inner);
  for (int row = top + 1; row <= bottom - 1; ++row) {
    Piece(out, vertical, frameFg, frameBg, row, left);
    if (filling) Display(out, fill, {.fg = fillFg, .bg = fillBg});
    Piece(out, vertical, frameFg, frameBg, row, right);
    if (shadowed) ShadowSegment(out, row, right + 1, right + 2, shadow);
  }

  Piece(out, f.bottomLeft + Repeat(f.horizontal, inner) + f.bottomRight, frameFg, frameBg, bottom,
        left);
  if (shadowed) {
    ShadowSegment(out, bottom, right + 1, right + 2, shadow);
    ShadowSegment(out, bottom + 1, left + 2, right + 2, shadow);
  }

  if (filling) out.console.Screen().SetColor(fillFg, fillBg);
}

}  // namespace rb
