// Framed boxes: frame, optional fill, a title set into the top line and a
// shadow, every piece through Display.
#pragma once
#include <cstdint>
#include <string>

#include "screen/output.h"

namespace rb {

// A title that does not fit is emptied in the caller's variable.
void BoxIt(OutputPort& out, int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t style,
           int16_t frameFg, int16_t frameBg, int16_t fillFg, int16_t fillBg, int16_t fillChar,
           int16_t shadow, std::string& title, int16_t titleFg, int16_t titleBg);
void BoxIt(OutputPort& out, int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t style,
           int16_t frameFg, int16_t frameBg, int16_t fillFg, int16_t fillBg, int16_t fillChar,
           int16_t shadow, const std::string& title, int16_t titleFg, int16_t titleBg);

}  // namespace rb
