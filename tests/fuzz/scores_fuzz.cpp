// libFuzzer entry for the readers of the score files: raw bytes go through
// the item reader (as ratbon.day, ratbon.cfg, ratbon.dat and the top-ten
// file are read) and the top-ten data parser, and whatever they accept is
// formatted again. Only a clean RunError may leave the readers.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/errors.h"
#include "bulletin/bulletin_format.h"
#include "bulletin/top_ten_data.h"
#include "game/game_files.h"
#include "game/item_reader.h"
#include "screen/name_case.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  // The first byte picks how many items a reader asks for, as the game's
  // files ask for 1, 5, 21 or 30.
  const size_t count = size == 0 ? 1 : data[0] % 40;
  const std::vector<std::string> items = rb::ReadItemsUpTo(bytes, count);
  if (items.size() > count) __builtin_trap();
  try {
    rb::ReadItems(bytes, count, 1);
  } catch (const rb::RunError& e) {
    if (e.number() != rb::fail::kInputPastEnd) __builtin_trap();
  }
  for (const std::string& item : items) rb::ScoreItemValue(item);
  rb::ParseScoreRecordsUpTo(bytes);
  try {
    const rb::TenScores list = rb::ParseScoreFile(bytes, 2);
    // Whatever names and dates the reader accepts, the writer's file gives
    // back unchanged: nothing in a name moves a field.
    const rb::TenScores back = rb::ParseScoreFile(rb::FormatScoreFile(list), 3);
    for (size_t i = 0; i < list.size(); ++i) {
      if (back[i].name != list[i].name || back[i].score != list[i].score ||
          back[i].date != list[i].date) {
        __builtin_trap();
      }
    }
    rb::FormatTopTenSeed(items.empty() ? "" : items[0], list);
  } catch (const rb::RunError& e) {
    if (e.number() != rb::fail::kInputPastEnd) __builtin_trap();
  }

  rb::TopTen list;
  if (rb::TryParseTopTenData(bytes, list)) {
    rb::AnsiBulletinName(list.bulletinPath);
    const rb::BulletinStamp stamp{"01-01-2000", "00:00"};
    rb::FormatPlainBulletin(list, "Rattlebones", stamp);
    rb::FormatAnsiBulletin(list, "Rattlebones", stamp);
    // What the data file writes, it reads back with the same entries.
    rb::TopTen back;
    if (!rb::TryParseTopTenData(rb::FormatTopTenData(list), back)) __builtin_trap();
    if (back.bulletinPath != list.bulletinPath) __builtin_trap();
    for (size_t i = 0; i < list.entries.size(); ++i) {
      if (back.entries[i].score != list.entries[i].score) __builtin_trap();
      if (back.entries[i].name != list.entries[i].name) __builtin_trap();
    }
    rb::PostToList(list, items.empty() ? std::string() : items[0], static_cast<int32_t>(size));
    std::string name = list.entries[9].name;
    rb::NameCase(name);
  }
  return 0;
}
