/*
 * Ends a run either in order or on failure. Outside local runs, ExitDoor shows the closing screen
 * when asked, writes the drop file back, releases the caller's line and throws DoorExit. The
 * ErrorLog overloads report to the sysop, draw the ERROR! banner with FailureText's words, append
 * an ErrorLogLine to LINTEL.ERR and throw DoorExit too. Every way out of ExitDoor and
 * ErrorScreenAndLog is that throw, so their callers never get control back.
 */
#include "door/exit_door.h"

#include <cmath>

#include "base/errors.h"
#include "base/numbers.h"
#include "door/drop_files.h"
#include "door/state.h"
#include "door/sysop_report.h"
#include "dropfile/getsys.h"
#include "platform/dos_files.h"
#include "screen/display.h"
#include "screen/local_screen.h"
#include "screen/waits.h"

namespace rb {
namespace {

constexpr uint8_t kBannerAttr = 0xCF;  // blinking bright white on red

// (80 - length) / 2 to the nearest whole number, halves to the even one,
// measured on the upper-cased text cut to 78 characters.
int CentringOffset(const std::string& upperText) {
  // Example: a 31-character text gives 24.5, rounded to 24; 33 characters gives 23.5, also rounded
  // to 24; anything over 78 counts as 78 and gives 1.
  size_t len = std::min<size_t>(upperText.size(), 78);
  return static_cast<int>(std::nearbyint((80.0 - static_cast<double>(len)) / 2.0));
}

void ClosingScreen(Session& s) {
  const std::string& title = s.program.ProgramTitle;
  const std::string board = TrimBlanks(s.startup.BoardName);
  const bool ansi = s.caller.AnsiTerminal;
  NewLines(s.out, 1);
  std::string thanks = "Thank you for using ^" + title + "^";
  // ANSI terminals are centred by Display itself; others get leading blanks counted from the words
  // without the ^ and | markers, so the markers do not push the text off centre.
  if (ansi) {
    Display(s.out, thanks, {.fg = 14, .newLine = true, .centre = true, .markup = true});
  } else {
    int off = CentringOffset(UpperCase("Thank you for using " + title));
    Display(s.out, std::string(off, ' ') + thanks, {.fg = 14, .newLine = true, .markup = true});
  }
  NewLines(s.out, 1);
  std::string wait = "Please wait while |" + board + "| reloads.";
  if (ansi) {
    Display(s.out, wait, {.fg = 11, .centre = true, .markup = true});
  } else {
    int off = CentringOffset(UpperCase("Please wait while " + board + " reloads."));
    Display(s.out, std::string(off, ' ') + wait, {.fg = 11, .markup = true});
  }
  // A single white blank with a line break ends the closing lines, leaving colour 15 set.
  Display(s.out, " ", {.fg = 15, .newLine = true});
}

void LocalLines(Session& s, const std::string& text) {
  s.platform.console.Screen().SetColor(7, 0);
  s.platform.console.Write(text);
}

}  // namespace

// Any number not listed here, 8 and 12 among them, gives "Undefined error".
const char* FailureText(int number) {
  switch (number) {
    case 1: return "NEXT without FOR";
    case 2: return "Syntax Error";
    case 3: return "RETURN without GOSUB";
    case 4: return "Out of DATA";
    case 5: return "Illegal Function Call";
    case 6: return "Overflow";
    case 7: return "Out of Memory";
    case 9: return "Subscript out of range";
    case 10: return "Duplicate Definition";
    case 11: return "Division by Zero";
    case 13: return "Type Mismatch";
    case 14: return "Out of String Space";
    case 24: return "Device Timeout";
    case 26: return "FOR without NEXT";
    case 29: return "WHILE without WEND";
    case 30: return "WEND without WHILE";
    case 50: return "FIELD overflow";
    case 52: return "Bad File Number";
    case 53: return "File not found";
    case 54: return "Bad File Mode";
    case 55: return "File already OPEN";
    case 57: return "Device I/O Error";
    case 58: return "File Already Exists";
    case 61: return "Disk Full";
    case 62: return "Input Past End";
    case 63: return "Bad record number";
    case 64: return "Bad file name";
    case 68: return "Device unavailable";
    case 70: return "Permission denied";
    case 75: return "Path/File access error";
    case 76: return "Path not found";
    default: return "Undefined error";
  }
}

std::string ErrorLogLine(int16_t errNumber, int16_t errLine, const std::string& date,
                         const std::string& time) {
  return "Lintelkit: ERROR # " + PrintedNumber(errNumber) + " in Line" + PrintedNumber(errLine) +
         " ON " + date + " AT " + time + "\r\n";
}

void ErrorBannerScreen(Session& s, const std::string& message, int16_t waitSeconds) {
  TextScreen& scr = s.platform.console.Screen();
  // The console is unhidden first, so the banner shows even when the drop file turned the local
  // screen off.
  s.platform.console.SetHidden(false);
  s.platform.speaker.Beep();
  s.platform.console.Bell();
  scr.SetWindow(1, 25);
  scr.SetColor(7, 0);
  scr.ClearWindow();
  BigText(s.platform.console.Screen(), "ERROR!", "#", 8, 20, kBannerAttr);
  scr.SetCursor(20, 20);
  scr.SetColor(15, 0);
  s.platform.console.Write(message);
  WaitSecondsOrKey(s.out, waitSeconds);
}

void ExitDoor(Session& s, const std::string& closing) {
  // A local run writes no drop file back and has no caller line to close; it leaves right after
  // the notice.
  if (s.startup.LocalRun) {
    s.platform.console.SetHidden(false);
    LocalLines(s, "\r\nReturning you to DOS\r\n");
    s.platform.console.Present();
    throw DoorExit{0};
  }
  // Only "Y" or "y" gives the closing screen; CarrierLost passes "N", so nothing more is sent to a
  // line that is gone.
  if (closing == "Y" || closing == "y") ClosingScreen(s);
  // A false PutSys is reported and shown on the banner, but the run still releases the line and
  // ends with DoorExit{0}.
  if (!PutSys(DropFileJobOf(s))) {
    ReportToSysop(s, "cannot write the drop file back: no drop file of a known kind was read");
    ErrorBannerScreen(s, "Error writing System File!!", 4);
  }
  // A LocalOnly session has no caller line to close.
  if (!s.caller.LocalOnly) s.platform.com.ComClose();
  s.platform.console.Present();
  throw DoorExit{0};
}

// The error screen, the LINTEL.ERR line, and the end of the run.
[[noreturn]] static void ErrorScreenAndLog(Session& s, int16_t errNumber, int16_t errLine) {
  TextScreen& scr = s.platform.console.Screen();
  s.platform.console.SetHidden(false);
  scr.SetWindow(1, 25);
  scr.SetColor(7, 0);
  scr.ClearWindow();
  s.platform.speaker.Beep();
  s.platform.console.Bell();
  BigText(s.platform.console.Screen(), "ERROR!", "#", 8, 20, kBannerAttr);
  scr.SetCursor(20, 20);
  scr.SetColor(28, 0);
  s.platform.console.Write(FailureText(errNumber));
  scr.SetColor(15, 0);
  s.platform.console.Write("  Aborting.......\r\n");
  // The screen is drawn and waited on before the log line is written, so a failing append cannot
  // keep the sysop from seeing the failure.
  WaitSecondsOrKey(s.out, 2);
  LocalTime now = s.platform.clock.Now();
  try {
    AppendDosFile("LINTEL.ERR", ErrorLogLine(errNumber, errLine, DateText(now), TimeText(now)), 0);
  } catch (const RunError& e) {
    // The screen above and the report already told of the failure; the
    // sysop also learns why the error log holds no line for it.
    if (e.file()) {
      ReportToSysop(s, "cannot " + e.file()->action + " " + e.file()->path + ": " +
                           e.file()->reason + "; the failure above is not logged there");
    }
  }
  // Whether or not LINTEL.ERR took the line, the run ends the same way.
  throw DoorExit{0};
}

void ErrorLog(Session& s, const RunError& failure) {
  const auto number = static_cast<int16_t>(failure.number());
  const auto location = static_cast<int16_t>(failure.location());
  // The sysop's report comes first, naming the file the failure carries when it has one.
  ReportToSysop(s, FailureMessage(s, number, location, failure.file()));
  ErrorScreenAndLog(s, number, location);
}

void ErrorLog(Session& s, int16_t errNumber, int16_t errLine) {
  // A bare number has no file attached, so the report names none.
  ReportToSysop(s, FailureMessage(s, errNumber, errLine, std::nullopt));
  ErrorScreenAndLog(s, errNumber, errLine);
}

}  // namespace rb
