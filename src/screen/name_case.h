// Capitalisation of callers' names: ProperCase gives every word of a text
// one capital letter, NameCase adds the roman-numeral suffix rule used when
// a new name enters the top-ten list.
#pragma once
#include <string>

namespace rb {

// An ASCII letter right after another ASCII letter becomes lower case, any
// other ASCII letter upper case; every other byte is kept and makes the next
// letter a capital. Bytes above 127 (code-page 437 letters) are left alone
// and count as non-letters.
void ProperCase(std::string& text);

// ProperCase, then a last word " Ii", " Iii" or " Iv" goes back to capitals
// when the name holds at least two blanks ("John Smith III"); with fewer
// blanks ("Smith Iii") the mixed-case ending stays.
void NameCase(std::string& name);

}  // namespace rb
