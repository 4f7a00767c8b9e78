// ProperCase and NameCase: a caller's name as the top-ten list stores it.
#include "screen/name_case.h"

#include <algorithm>
#include <string_view>

namespace rb {

namespace {

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool EndsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

}  // namespace

void ProperCase(std::string& text) {
  bool afterLetter = false;
  for (char& c : text) {
    if (!IsAsciiLetter(c)) {
      afterLetter = false;
      continue;
    }
    if (afterLetter) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    } else {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
    afterLetter = true;
  }
}

void NameCase(std::string& name) {
  ProperCase(name);
  const bool romanTail = EndsWith(name, " Ii") || EndsWith(name, " Iii") || EndsWith(name, " Iv");
  // Two blanks at least: a first name, a family name and the numeral. A
  // two-word name ending in "Iii" is more likely a name than a numeral.
  if (!romanTail || std::count(name.begin(), name.end(), ' ') < 2) return;
  for (size_t i = name.rfind(' ') + 1; i < name.size(); ++i) {
    if (name[i] >= 'a' && name[i] <= 'z') name[i] = static_cast<char>(name[i] - 32);
  }
}

}  // namespace rb
