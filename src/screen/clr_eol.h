// Clearing the rest of a line on both screens.
#pragma once
#include <cstdint>

#include "screen/output.h"

namespace rb {

// Positions outside rows 1-23, columns 1-80 are ignored.
void ClrEol(OutputPort& out, int16_t row, int16_t col, int16_t bg);

}  // namespace rb
