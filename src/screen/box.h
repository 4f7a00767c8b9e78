// Framed boxes: frame, optional fill, a title set into the top line and a
// shadow, every piece through Display.
#pragma once
#include <cstdint>
#include <string>

#include "screen/output.h"

namespace rb {

// Where and how BoxIt draws; a call names only what it sets:
//   BoxIt(out, {.top = 1, .left = 1, .bottom = 22, .right = 79, .style = 2, .frameFg = 6,
//               .fillChar = 32, .shadow = 0, .title = "  Rattlebones  ", .titleFg = 14});
struct BoxOptions {
  int16_t top = 0;  // the frame's corners, 1-based screen rows and columns
  int16_t left = 0;
  int16_t bottom = 0;
  int16_t right = 0;
  int16_t style = 0;  // 1 single, 2 double, 3 double sides, 4 double top and bottom; else blank
  int16_t frameFg = 0;
  int16_t frameBg = 0;
  int16_t fillFg = 0;  // the inside is filled unless both fill colours are 0
  int16_t fillBg = 0;
  int16_t fillChar = 0;  // character code of the fill
  int16_t shadow = -1;   // 0-7: the shadow's background colour; else no shadow
  std::string title{};   // set into the top line; "" none
  int16_t titleFg = 0;
  int16_t titleBg = 0;
};

// A title that does not fit is emptied in the caller's `box.title`.
void BoxIt(OutputPort& out, BoxOptions& box);
void BoxIt(OutputPort& out, const BoxOptions& box);

}  // namespace rb
