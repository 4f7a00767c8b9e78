// An ANSI.SYS-style interpreter: the bytes written to the console device
// become changes of a TextScreen. Sequences are parsed across calls; a
// malformed or unknown sequence is dropped, never reported.
#pragma once
#include <string>
#include <string_view>

#include "platform/text_screen.h"

namespace rb {

class AnsiInterpreter {
 public:
  explicit AnsiInterpreter(TextScreen& screen) : screen_(screen) {}
  void Feed(std::string_view bytes);

 private:
  void Step(unsigned char b);

  TextScreen& screen_;
  // Parser state lives in the implementation; kept small and resumable.
  int state_ = 0;
  std::string params_;
  int savedRow_ = 1;
  int savedCol_ = 1;
};

}  // namespace rb
