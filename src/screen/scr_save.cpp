// Saving the local screen: a copy of every cell of the text screen, as the
// PC's video memory held it (character in the low byte, attribute in the
// high byte), so the sysop's chat and shell can put the screen back after.
#include "screen/scr_save.h"

#include <cstddef>

namespace rb {

// There is one text page and nothing to flicker, so `page` and `fast` have
// no effect.
void ScrSave(const TextScreen& screen, SavedScreen& buffer, int16_t /*page*/, int16_t /*fast*/) {
  const auto& cells = screen.Cells();
  static_assert(std::tuple_size_v<SavedScreen> == TextScreen::kRows * TextScreen::kCols);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    buffer[i] = static_cast<uint16_t>(cells[i].ch | (cells[i].attr << 8));
  }
}

}  // namespace rb
