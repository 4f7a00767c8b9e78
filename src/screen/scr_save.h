// Saving the local screen for the sysop's chat and shell to put back.
#pragma once
#include <array>
#include <cstdint>

#include "platform/text_screen.h"

namespace rb {

// A saved local screen, row by row: character in the low byte, attribute
// in the high byte.
using SavedScreen = std::array<uint16_t, 2000>;

void ScrSave(const TextScreen& screen, SavedScreen& buffer, int16_t page = 0, int16_t fast = 1);

}  // namespace rb
