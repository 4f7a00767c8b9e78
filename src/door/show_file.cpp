#include "door/show_file.h"

#include "base/errors.h"
#include "base/numbers.h"
#include "door/input.h"
#include "door/key_wait.h"
#include "door/remote_keys.h"
#include "door/state.h"
#include "platform/dos_files.h"
#include "screen/display.h"
#include "screen/waits.h"

namespace rb {
namespace {

constexpr size_t kBlockSize = 256;
constexpr int kTopTenLines = 14;
constexpr int kBulletinLocation = 200;

bool IsStopKey(uint8_t c) {
  c = static_cast<uint8_t>(c >= 'a' && c <= 'z' ? c - 32 : c);
  return c == 'Q' || c == 'X' || c == ' ';
}

// The caller's Q / X / blank, or any local key. One key is taken from
// the line per look (a cursor key's whole sequence with it).
bool StopRequested(Session& s) {
  if (!s.caller.LocalOnly) {
    const CallerKey key = ReadCallerKey(s);
    CheckCarrierEvent(s);
    if (key.scan == 0 && IsStopKey(key.byte)) return true;
  }
  return !s.platform.keyboard.ReadKey().empty();
}

// The key wait after a text runs the same watchdogs as GetInput, so a
// caller who hung up or left cannot hold the door forever. The screens
// that wait here say "Press any key": any key the caller's terminal sends
// (Enter, an arrow) goes on, as does any local key.
void WaitForStopKey(Session& s) {
  s.input.LastActivity = ClockSeconds(s.platform.clock);
  KeyWait wait(s);
  for (;;) {
    KeyWaitWatchdogs(s, wait);
    if (!s.caller.LocalOnly && s.platform.com.ComCarrierLost() != 0) CarrierLost(s);
    if (!s.caller.LocalOnly) {
      const CallerKey key = ReadCallerKey(s);
      CheckCarrierEvent(s);
      if (key.byte != 0) return;
    }
    if (!s.platform.keyboard.ReadKey().empty()) return;
    s.platform.console.Present();
    s.platform.waiter.WaitForInput(CallerKeyWaitMs(s, MsToNextWatchdog(s, wait)));
  }
}

}  // namespace

void ShowFile(Session& s, const std::string& fileName, int16_t afterText, int16_t stoppable) {
  std::string copy = fileName;
  ShowFile(s, copy, afterText, stoppable);
}

void ShowFile(Session& s, std::string& fileName, int16_t afterText, int16_t stoppable) {
  fileName = TrimBlanks(fileName);
  if (!DosFileExists(fileName)) {
    NewLines(s.out, 1);
    Display(s.out, "File not found!", {.fg = 12, .bell = true, .newLine = true, .centre = true});
    WaitSeconds(s.out, 2);
    return;
  }
  TextScreen& scr = s.platform.console.Screen();
  scr.SetWindow(1, 25);
  // A prepared screen may be large: it is passed on block by block and
  // never held whole. Art tools append a metadata record after the
  // end-of-file marker; it is not for the caller.
  DosFileReader file(fileName, kBulletinLocation);
  for (;;) {
    std::string block = file.Read(kBlockSize);
    const size_t marker = block.find('\x1a');
    const bool last = marker != std::string::npos || block.size() < kBlockSize;
    if (marker != std::string::npos) block.resize(marker);
    if (block.empty()) break;
    if (stoppable == 1 && StopRequested(s)) break;
    WriteLocal(s.out, block);
    SendToCaller(s.out, block);
    if (last) break;
  }
  scr.SetWindow(1, 23);
  if (afterText == 1) {
    PressEnter(s);
  } else if (afterText == 2) {
    WaitForStopKey(s);
  }
}

void ShowTopTen(Session& s, const std::string& askFirst) {
  ClrScr(s.out);
  if (askFirst == "Y" || askFirst == "y") {
    Display(s.out, "                Would you like to see the Top Ten List? [Y/n] > ",
            {.fg = 14, .row = 11, .col = 1});
    GetInput(s, {.maxLength = 1, .echoFg = 10, .autoEnter = true, .promptFg = 11, .echo = true});
    if (UpperCase(s.input.InputText) == "N") return;
  }
  const std::string dataName = TrimBlanks(s.program.ProgramStem) + ".BUL";
  if (DosFileExists(dataName)) {
    std::string data = ReadDosFile(dataName, kBulletinLocation);
    if (data.size() < 10) {
      DeleteDosFile(dataName);
      NewLines(s.out, 2);
      Display(s.out, "Sorry, couldn't find the Top Ten List!",
              {.fg = 12, .bell = true, .newLine = true, .centre = true});
      PressEnter(s);
      return;
    }
    std::vector<std::string> lines = SplitTextLines(data);
    s.program.BulletinPath = lines.empty() ? "" : lines[0];
  }
  ClrScr(s.out);
  // DOS ignored blanks around a file name, and the bulletin's writer trims
  // them; a blank in ratbon.cfg must not hide the bulletin it wrote.
  const std::string bulletin = TrimBlanks(s.program.BulletinPath);
  if (bulletin.empty()) throw RunError(fail::kBadFileName, kBulletinLocation);
  std::vector<std::string> lines = SplitTextLines(ReadDosFile(bulletin, kBulletinLocation));
  if (lines.size() < static_cast<size_t>(kTopTenLines)) {
    throw RunError(fail::kInputPastEnd, kBulletinLocation);
  }
  static constexpr int16_t kColours[kTopTenLines] = {15, 10, 14, 12, 11, 11, 11,
                                                     11, 11, 11, 11, 11, 11, 14};
  for (int i = 0; i < kTopTenLines; ++i) {
    Display(s.out, lines[i], {.fg = kColours[i], .newLine = true});
  }
  PressEnter(s);
}

}  // namespace rb
