// The item reader for the game's data files.
#include "game/item_reader.h"

#include "base/errors.h"
#include "base/numbers.h"

namespace rb {

namespace {

constexpr char kEndOfFile = '\x1a';

class ItemCursor {
 public:
  explicit ItemCursor(std::string_view bytes) : data_(bytes.substr(0, bytes.find(kEndOfFile))) {}

  // Reads the next item into `item`; false when the data has run out.
  bool Next(std::string& item) {
    item.clear();
    while (pos_ < data_.size() && data_[pos_] == ' ') ++pos_;
    if (pos_ >= data_.size()) return false;
    if (data_[pos_] == '"') {
      size_t close = data_.find('"', pos_ + 1);
      if (close == std::string_view::npos) close = data_.size();
      item.assign(data_.substr(pos_ + 1, close - pos_ - 1));
      pos_ = close < data_.size() ? close + 1 : close;
      // Whatever stands between the closing quote and the separator is not
      // part of any item.
      while (pos_ < data_.size() && !AtSeparator()) ++pos_;
    } else {
      size_t start = pos_;
      while (pos_ < data_.size() && !AtSeparator()) ++pos_;
      item.assign(data_.substr(start, pos_ - start));
    }
    SkipSeparator();
    return true;
  }

 private:
  bool AtSeparator() const {
    char c = data_[pos_];
    return c == ',' || c == '\r' || c == '\n';
  }

  // One comma, or one line end of any of the three kinds.
  void SkipSeparator() {
    if (pos_ >= data_.size()) return;
    if (data_[pos_] == '\r' && pos_ + 1 < data_.size() && data_[pos_ + 1] == '\n') {
      pos_ += 2;
    } else {
      ++pos_;
    }
  }

  std::string_view data_;
  size_t pos_ = 0;
};

}  // namespace

std::vector<std::string> ReadItemsUpTo(std::string_view bytes, size_t count) {
  std::vector<std::string> items;
  ItemCursor cursor(bytes);
  std::string item;
  while (items.size() < count && cursor.Next(item)) items.push_back(item);
  return items;
}

std::vector<std::string> ReadItems(std::string_view bytes, size_t count, int location) {
  std::vector<std::string> items = ReadItemsUpTo(bytes, count);
  if (items.size() < count) throw RunError(fail::kInputPastEnd, location);
  return items;
}

int32_t ScoreItemValue(std::string_view item) {
  return static_cast<int32_t>(RoundClamped(LenientValue(item)));
}

}  // namespace rb
