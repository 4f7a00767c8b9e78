// The door started by a BBS with each of the drop files it understands: the
// host's files are laid in a fresh game folder, `ratbon door.cfg /FD` runs on
// a pseudo-terminal, reaches the menu, takes Q, and the files it gives back
// are compared with what the host wrote: only the fields the door owns may
// change, every other line or byte comes back as it was, with the same
// number of lines and the same line ends.
//
// Remote rows play the caller (answer the cursor request, read CP437
// screens). Local rows are a sysop's local login through a BBS that runs
// the door in direct mode (no /FD): nobody is on the line, so the door's own
// terminal is the sysop's monitor (UTF-8 box characters) and what is typed
// there is the sysop's keyboard. (Under /FD standard input is the caller's
// line whatever the drop file says; caller_side_test plays those.)
//
// The door's clock starts (libfaketime) at 20:42 on a Tuesday, twelve
// minutes after every caller in the table logged on at 20:30; a run may
// still cross into the next minute, so one spent minute is accepted.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/numbers.h"
#include "dropfile/pcboard_fixture.h"
#include "dropfile/text_fixture.h"
#include "e2e/harness.h"

namespace rb::e2e {
namespace {

using namespace std::chrono_literals;
using droptext::ExpectSameLines;
using droptext::SplitCrlf;
using droptext::WithLines;
using pcbtest::ByteRecord;
using pcbtest::SameBytes;

constexpr const char* kFakeNow = "2026-12-15 20:42:00";  // a Tuesday
constexpr const char* kToday = "12-15-2026";
constexpr const char* kMenuPrompt = "Choose One:";
constexpr const char* kBoard = "The Dice Parlor";
// Every drop file that is written back says 45 minutes were left.
constexpr int kEntryMinutes = 45;

std::string Join(const std::vector<std::string>& lines, const std::string& end) {
  std::string out;
  for (const auto& l : lines) out += l + end;
  return out;
}

std::vector<std::string> FirstLines(std::vector<std::string> lines, size_t n) {
  lines.resize(n);
  return lines;
}

std::vector<std::string> WithExtraLine(std::vector<std::string> lines, const std::string& more) {
  lines.push_back(more);
  return lines;
}

// ------------------------------------------------------------ host files

std::vector<std::string> DoorSysLines() {
  return {"COM1:", "38400", "8", "2", "38400", "Y", "N", "N", "N", "JOHN Q PUBLIC",
          "SPRINGFIELD, IL", "217-555-1212", "217-555-3434", "SECRET", "110", "42", "12/01/26",
          "2700", "45", "GR", "24", "N", "1,2,3", "1", "12/31/99", "17", "Z", "5", "12", "100",
          "2048", "01/01/70", "C:\\BBS\\MSGS", "C:\\BBS\\FILES", "JANE SYSOP", "JQP", "00:00",
          "Y", "Y", "Y", "7", "0", "12/10/26", "20:30", "19:00", "10", "2", "300", "500",
          "Likes dice", "4", "9"};
}

// A short DOOR.SYS of the local login: 32 lines, as older hosts write it.
std::vector<std::string> LocalDoorSysLines() {
  return FirstLines(WithLines(DoorSysLines(), {{1, "LOCAL"}, {2, "0"}, {17, "12-01-26"}}), 32);
}

std::vector<std::string> CallInfoLines() {
  return {"JOHN Q PUBLIC", "3", "SPRINGFIELD, IL", "50", "45", "COLOR", "SECRET", "17", "12",
          "20:30", "20:30 12/15/26", "30", "0", "0", "0", "999", "217-555-1212",
          "12/01/26 19:00", "NOVICE", "Z", "12/10/26", "42", "24", "0", "5", "12", "8",
          "REMOTE", "COM1", "01/01/70", "38400", "N", "MNP/V42BIS", "0", "2", "0"};
}

std::vector<std::string> DorInfoLines() {
  return {kBoard, "JANE", "SYSOP", "COM1", "19200 BAUD,N,8,1", "0", "JOHN", "PUBLIC",
          "SPRINGFIELD, IL", "1", " 110", " 45", "1"};
}

std::vector<std::string> SfDoorsLines() {
  return {"17", "JOHN Q PUBLIC", "SECRET", "JOHN", "19200", "2", "45", "1440", "C:\\SF\\",
          "TRUE", "50", "5", "12", "90", "73800", "30", "FALSE", "FALSE", "FALSE", "FALSE",
          "TRUE", "FALSE", "FALSE", "1", "0", "0", "0", "0", "0", "0", "217-555-1212",
          "SPRINGFIELD, IL"};
}

std::vector<std::string> TriBbsLines() {
  return {"17", "John Q Public", "SECRET", "50", "N", "Y", "45", "217-555-1212",
          "Springfield, IL", "01/01/70", "2", "1", "19200", "38400", "0", "Y", kBoard,
          "Jane Sysop"};
}

std::vector<std::string> UserInfoLines() {
  return {"JOHN Q PUBLIC", "14400", "SPRINGFIELD, IL", "217-555-1212", "Y", "20:30 12/15/26",
          "12/01/26", "45", "Z", "24", "1", "NOVICE", "0", "01/01/70", "DICEMAN", "NONE",
          "100", "2048", "Likes dice"};
}

// Minutes left: the smaller limit, 45, less the 12 minutes since 20:30.
constexpr const char* kGtUser = "B JOHN PUBLIC 7 19200,19200 ANSI 12-01-26 60 45 20:30";
constexpr const char* kGtUserLocal = "B JOHN PUBLIC 7 LOCAL ANSI 12-01-26 60 45 20:30";

// PCBOARD.SYS as PCBoard writes it: longer than its 128-byte record.
std::string PcBoardSys(bool local) {
  ByteRecord r = pcbtest::RemotePcBoardSys();
  if (local) r.Text(18, 5, "Local");
  return r.bytes + ByteRecord(40, 77).bytes;
}

std::string UserFile() { return pcbtest::UserFile(pcbtest::CallerUserRecord().bytes); }

std::string UsersSys() { return pcbtest::UsersSysImage(1500, 285).bytes; }

// ------------------------------------------------------------ write-back checks

// PCBOARD.SYS after the run: minutes used and minutes left move with the
// time spent, every other byte (the tail past record 1 too) is the host's.
void CheckPcBoardSys(const TempFolder& f, const std::string& name, bool local) {
  const std::string got = f.Read(name);
  ASSERT_GE(got.size(), 111u) << name;
  const int left = static_cast<uint8_t>(got[109]) | (static_cast<uint8_t>(got[110]) << 8);
  EXPECT_TRUE(left == kEntryMinutes || left == kEntryMinutes - 1) << "minutes left " << left;
  const int spent = kEntryMinutes - left;
  ByteRecord want(0);
  want.bytes = PcBoardSys(local);
  want.Int16(54, 12 + spent).Int16(109, kEntryMinutes - spent);
  EXPECT_TRUE(SameBytes(want.bytes, got)) << name;
}

// The user file for a PCBOARD.SYS run: the caller's record is written back
// with the values it held, so the whole file comes back unchanged.
void PcBoardBack(const TempFolder& f, const std::string& sys, const std::string& users,
                 bool local) {
  CheckPcBoardSys(f, sys, local);
  EXPECT_TRUE(SameBytes(UserFile(), f.Read(users))) << users;
}

void PcBoardRemoteBack(const TempFolder& f) {
  PcBoardBack(f, "pcb/pcboard.sys", "pcb/main/users", false);
}
void PcBoardLocalBack(const TempFolder& f) { PcBoardBack(f, "PCBOARD.SYS", "USERS", true); }

// A USERS.SYS run: the caller's user record takes what USERS.SYS said; the
// other records stay; USERS.SYS gets the door's few bytes.
void UsersSysBack(const TempFolder& f, bool local) {
  CheckPcBoardSys(f, "PCBOARD.SYS", local);

  ByteRecord caller = pcbtest::CallerUserRecord();
  caller.Text(25, 24, "PORTLAND, OR")
      .Text(61, 13, "503-555-0111")
      .Text(74, 13, "503-555-0122")
      .Text(98, 1, "Y")
      .Text(99, 1, "G")
      .Byte(107, 110)
      .Int16(108, 210)
      .Byte(110, 25)
      .Int16(111, 12)
      .Int16(113, 345)
      .Text(123, 30, "HIGH ROLLER");
  EXPECT_TRUE(SameBytes(pcbtest::UserFile(caller.bytes), f.Read("USERS.DAT"))) << "USERS.DAT";

  const std::string got = f.Read("users.sys");
  ASSERT_EQ(got.size(), 285u);
  const std::string stamp = got.substr(134, 6);  // the time the door ended
  EXPECT_TRUE(stamp == "20:42 " || stamp == "20:43 ") << stamp;
  ByteRecord want(0);
  want.bytes = UsersSys();
  want.Byte(39, 1).Text(134, 6, stamp).Int16(222, 36524);  // expiry 31 Dec 1999
  EXPECT_TRUE(SameBytes(want.bytes, got)) << "users.sys";
}

void UsersSysRemoteBack(const TempFolder& f) { UsersSysBack(f, false); }
void UsersSysLocalBack(const TempFolder& f) { UsersSysBack(f, true); }

// ------------------------------------------------------------ the table

struct HostFile {
  std::string name{};  // as the host spelled it; "/" for subfolders
  std::string bytes{};
};

// A text drop file the door writes back.
struct TextBack {
  std::string name{};                // as the host spelled it
  std::vector<std::string> lines{};  // as the host wrote them
  std::string end{};                 // their line end
  size_t minutesLine{};              // 1-based: the minutes left
  std::string minutesPad{};          // " " where the number has a sign blank
  // Lines the writer owns whose text comes back in the writer's own form.
  std::vector<std::pair<size_t, std::string>> rewritten{};
  size_t onlineLine = 0;  // minutes on line (12 at the start), 0 for none
  // What the host put after the last line instead of `end`: no line end,
  // or an end-of-file mark. The door answers with `end` after every line.
  const char* hostLastEnd = nullptr;
};

struct FormatRow {
  const char* name{};
  std::string dropPath{};                 // line 1 of door.cfg
  std::vector<std::string> moreConfig{};  // lines 5 and on
  std::optional<TextBack> text{};
  std::vector<HostFile> others{};         // further files the host left
  std::vector<std::string> unchanged{};   // files that come back as they were
  void (*binaryBack)(const TempFolder&) = nullptr;
  std::string userName{};                 // as the drop file gives it
  std::string listedName{};               // as the top-ten list writes it
  bool local = false;
  std::string statusLine{};               // local: how the sysop's row 24 begins
  int entryMinutes = kEntryMinutes;       // local: minutes left on row 25
  bool driveC = false;                    // RATBON_DRIVE_C = the game folder
};

void PrintTo(const FormatRow& r, std::ostream* os) { *os << r.name; }

std::vector<HostFile> Files(const FormatRow& r) {
  std::vector<HostFile> all = r.others;
  if (r.text) {
    const TextBack& t = *r.text;
    std::string bytes = Join(t.lines, t.end);
    if (t.hostLastEnd) bytes.replace(bytes.size() - t.end.size(), t.end.size(), t.hostLastEnd);
    all.push_back({t.name, bytes});
  }
  return all;
}

const FormatRow kRows[] = {
    {.name = "DoorSys",
     .dropPath = "DOOR.SYS",
     .text = TextBack{.name = "door.sys", .lines = DoorSysLines(), .end = "\r\n",
                      .minutesLine = 19, .rewritten = {{17, "12-01-26"}}},
     .userName = "JOHN Q PUBLIC",
     .listedName = "John Q Public"},
    {.name = "CallInfo",
     .dropPath = "CALLINFO.BBS",
     .text = TextBack{.name = "CALLINFO.BBS", .lines = CallInfoLines(), .end = "\r\n",
                      .minutesLine = 5, .onlineLine = 9},
     .userName = "JOHN Q PUBLIC",
     .listedName = "John Q Public"},
    {.name = "DorInfo",
     .dropPath = "DORINFO1.DEF",
     .text = TextBack{.name = "dorinfo1.def", .lines = DorInfoLines(), .end = "\n",
                      .minutesLine = 12, .minutesPad = " "},
     .userName = "JOHN PUBLIC",
     .listedName = "John Public"},
    {.name = "SfDoors",
     .dropPath = "SFDOORS.DAT",
     .text = TextBack{.name = "SFDOORS.DAT", .lines = SfDoorsLines(), .end = "\r\n",
                      .minutesLine = 7, .hostLastEnd = ""},
     .userName = "JOHN Q PUBLIC",
     .listedName = "John Q Public"},
    {.name = "UserInfo",
     .dropPath = "USERINFO.DAT",
     .text = TextBack{.name = "UserInfo.Dat", .lines = UserInfoLines(), .end = "\r\n",
                      .minutesLine = 8},
     .others = {{"DOOR.SYS", Join(DoorSysLines(), "\r\n")}},
     .unchanged = {"DOOR.SYS"},
     .userName = "JOHN Q PUBLIC",
     .listedName = "John Q Public"},
    {.name = "GtUser",
     .dropPath = "GTUSER.BBS",
     .moreConfig = {"2", "4"},
     .others = {{"gtuser.bbs", std::string(kGtUser) + "\r\n"}},
     .unchanged = {"gtuser.bbs"},
     .userName = "JOHN PUBLIC",
     .listedName = "John Public"},
    {.name = "TriBbs",
     .dropPath = "TRIBBS.SYS",
     .text = TextBack{.name = "TRIBBS.SYS", .lines = TriBbsLines(), .end = "\r\n",
                      .minutesLine = 7},
     .userName = "John Q Public",
     .listedName = "John Q Public"},
    // DOOR32.SYS is never written back: the host does not read it. The
    // game goes by the caller's handle. Its socket names nothing under /FD.
    {.name = "Door32Sys",
     .dropPath = "DOOR32.SYS",
     .others = {{"door32.sys", Join({"2", "9", "38400", "Mystic BBS 1.12", "17",
                                     "John Q Public", "Dice Man", "50", "45", "1", "2"},
                                    "\n")}},
     .unchanged = {"door32.sys"},
     .userName = "Dice Man",
     .listedName = "Dice Man"},
    // The user file is named with a drive letter, as on the host's disk.
    {.name = "PcBoardSys",
     .dropPath = "C:\\PCB\\PCBOARD.SYS",
     .others = {{"pcb/pcboard.sys", PcBoardSys(false)},
                {"pcb/pcboard.dat", pcbtest::PcBoardDat("C:\\PCB\\MAIN\\USERS")},
                {"pcb/main/users", UserFile()}},
     .unchanged = {"pcb/pcboard.dat"},
     .binaryBack = &PcBoardRemoteBack,
     .userName = "JOHN DOE",
     .listedName = "John Doe",
     .driveC = true},
    {.name = "UsersSys",
     .dropPath = "USERS.SYS",
     .others = {{"PCBOARD.SYS", PcBoardSys(false)},
                {"PCBOARD.DAT", pcbtest::PcBoardDat("USERS.DAT")},
                {"USERS.DAT", UserFile()},
                {"users.sys", UsersSys()}},
     .unchanged = {"PCBOARD.DAT"},
     .binaryBack = &UsersSysRemoteBack,
     .userName = "JANE ROE",
     .listedName = "Jane Roe"},

    // Each format's own way of saying that the login is local.
    {.name = "DoorSysLocal",
     .dropPath = "DOOR.SYS",
     .text = TextBack{.name = "Door.Sys", .lines = LocalDoorSysLines(), .end = "\n",
                      .minutesLine = 19, .rewritten = {{1, "COM0:"}}, .hostLastEnd = "\x1a"},
     .userName = "JOHN Q PUBLIC",
     .listedName = "John Q Public",
     .local = true,
     .statusLine = "2 (LOCAL) JOHN Q PUBLIC"},
    {.name = "CallInfoLocal",
     .dropPath = "CALLINFO.BBS",
     .text = TextBack{.name = "callinfo.bbs",
                      .lines = WithLines(CallInfoLines(), {{2, "5"}, {28, "LOCAL"}}),
                      .end = "\r\n", .minutesLine = 5, .onlineLine = 9,
                      .hostLastEnd = "\r\n\x1a"},
     .userName = "JOHN Q PUBLIC",
     .listedName = "John Q Public",
     .local = true,
     .statusLine = "2 (LOCAL) JOHN Q PUBLIC"},
    {.name = "DorInfoLocal",
     .dropPath = "DORINFO2.DEF",
     .text = TextBack{.name = "DORINFO2.DEF",
                      .lines = FirstLines(WithLines(DorInfoLines(),
                                                    {{4, "COM0"}, {5, "0 BAUD,N,8,1"}}),
                                          12),
                      .end = "\r\n", .minutesLine = 12, .minutesPad = " "},
     .userName = "JOHN PUBLIC",
     .listedName = "John Public",
     .local = true,
     .statusLine = "2 (LOCAL) JOHN PUBLIC"},
    {.name = "SfDoorsLocal",
     .dropPath = "SFDOORS.DAT",
     .text = TextBack{.name = "sfdoors.dat",
                      .lines = WithExtraLine(WithLines(SfDoorsLines(),
                                                       {{5, "0"}, {6, "0"}, {24, "3"}}),
                                             "C:\\SF\\DOORS"),
                      .end = "\n", .minutesLine = 7},
     .userName = "JOHN Q PUBLIC",
     .listedName = "John Q Public",
     .local = true,
     .statusLine = "3 (LOCAL) JOHN Q PUBLIC"},
    {.name = "GtUserLocal",
     .dropPath = "GTUSER.BBS",
     .moreConfig = {"1", "4"},
     .others = {{"GTUSER.BBS", std::string(kGtUserLocal) + "\r\n"}},
     .unchanged = {"GTUSER.BBS"},
     .userName = "JOHN PUBLIC",
     .listedName = "John Public",
     .local = true,
     .statusLine = "4 (LOCAL) JOHN PUBLIC",
     .entryMinutes = 33},
    {.name = "TriBbsLocal",
     .dropPath = "TRIBBS.SYS",
     .text = TextBack{.name = "tribbs.sys",
                      .lines = WithLines(TriBbsLines(), {{12, "0"}, {13, "0"}, {14, "0"}}),
                      .end = "\n", .minutesLine = 7},
     .userName = "John Q Public",
     .listedName = "John Q Public",
     .local = true,
     .statusLine = "2 (LOCAL) John Q Public"},
    {.name = "Door32SysLocal",
     .dropPath = "DOOR32.SYS",
     .others = {{"DOOR32.SYS", Join({"0", "0", "0", "Mystic BBS 1.12", "17", "John Q Public",
                                     "Dice Man", "50", "45", "1", "2"},
                                    "\r\n")}},
     .unchanged = {"DOOR32.SYS"},
     .userName = "Dice Man",
     .listedName = "Dice Man",
     .local = true,
     .statusLine = "2 (LOCAL) Dice Man"},
    {.name = "PcBoardSysLocal",
     .dropPath = "PCBOARD.SYS",
     .others = {{"PCBOARD.SYS", PcBoardSys(true)},
                {"PCBOARD.DAT", pcbtest::PcBoardDat("USERS")},
                {"USERS", UserFile()}},
     .unchanged = {"PCBOARD.DAT"},
     .binaryBack = &PcBoardLocalBack,
     .userName = "JOHN DOE",
     .listedName = "John Doe",
     .local = true,
     .statusLine = "3 (LOCAL) JOHN DOE"},
    {.name = "UsersSysLocal",
     .dropPath = "USERS.SYS",
     .others = {{"PCBOARD.SYS", PcBoardSys(true)},
                {"PCBOARD.DAT", pcbtest::PcBoardDat("USERS.DAT")},
                {"USERS.DAT", UserFile()},
                {"users.sys", UsersSys()}},
     .unchanged = {"PCBOARD.DAT"},
     .binaryBack = &UsersSysLocalBack,
     .userName = "JANE ROE",
     .listedName = "Jane Roe",
     .local = true,
     .statusLine = "3 (LOCAL) JANE ROE"},
};

// ------------------------------------------------------------ helpers

// A game file, whatever letter case it was created in.
std::string ReadAnyCase(const TempFolder& f, const std::string& upperName) {
  for (const auto& e : std::filesystem::directory_iterator(f.path())) {
    const std::string name = e.path().filename().string();
    if (UpperCase(name) == upperName) return f.Read(name);
  }
  return "<no " + upperName + ">";
}

void CheckTextBack(const TempFolder& f, const TextBack& t) {
  const std::string bytes = f.Read(t.name);
  if ((bytes.find("\r\n") != std::string::npos) != (t.end == "\r\n")) {
    ADD_FAILURE() << t.name << " came back with other line ends than the host's";
    return;
  }
  const std::vector<std::string> got = SplitCrlf(bytes, t.end);
  ASSERT_GE(got.size(), t.minutesLine) << t.name;
  const std::string& minutes = got[t.minutesLine - 1];
  const std::string full = t.minutesPad + std::to_string(kEntryMinutes);
  const std::string less = t.minutesPad + std::to_string(kEntryMinutes - 1);
  EXPECT_TRUE(minutes == full || minutes == less) << t.name << " minutes left: " << minutes;
  const int spent = minutes == less ? 1 : 0;

  std::vector<std::string> want = WithLines(t.lines, {{t.minutesLine, minutes}});
  for (const auto& [n, text] : t.rewritten) want.at(n - 1) = text;
  if (t.onlineLine) want.at(t.onlineLine - 1) = std::to_string(12 + spent);
  ExpectSameLines(want, got);
}

class FormatsEndToEnd : public ::testing::TestWithParam<FormatRow> {};

// What the person at the other end of the pty sees: the caller's CP437
// screen, or for a local login the sysop's monitor drawn in UTF-8.
std::string SeenText(const DoorRun& run, bool local) {
  if (!local) return run.ScreenText();
  const TextScreen screen = RenderSysopScreen(run.Received());
  std::string all;
  for (int r = 1; r <= TextScreen::kRows; ++r) all += ScreenRowOf(screen, r) + "\n";
  return all;
}

// Reads the line until `done`, at most 5 seconds. A screen is drawn in row
// order, so the menu's prompt can arrive before the rows below it.
bool WaitUntil(DoorRun& run, const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + 5s;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    run.Poll(20);
  }
  return true;
}

// `n` right-aligned in three columns, as the status line shows minutes.
std::string Right3(int n) {
  std::string s = std::to_string(n);
  return std::string(s.size() < 3 ? 3 - s.size() : 0, ' ') + s;
}

TEST_P(FormatsEndToEnd, ReachesTheMenuQuitsAndWritesTheDropFileBack) {
  const FormatRow& row = GetParam();
  TempFolder f;
  std::string config = row.dropPath + "\r\n" + kBoard + "\r\nSysop\r\nPerson\r\n";
  for (const auto& l : row.moreConfig) config += l + "\r\n";
  f.Write("door.cfg", config);
  const std::vector<HostFile> files = Files(row);
  for (const HostFile& h : files) {
    std::filesystem::create_directories(std::filesystem::path(f.File(h.name)).parent_path());
    f.Write(h.name, h.bytes);
  }

  DoorOptions o;
  o.args = {"door.cfg"};
  if (!row.local) o.args.push_back("/FD");
  o.folder = f.path();
  o.answerCursorRequest = !row.local;
  if (row.driveC) o.env["RATBON_DRIVE_C"] = f.path();
  if (!SetFakeTime(o, kFakeNow)) GTEST_SKIP() << "libfaketime is not installed";
  DoorRun run(o);

  ASSERT_TRUE(run.WaitFor(kMenuPrompt, 10s)) << run.Received();
  EXPECT_TRUE(WaitUntil(run, [&] {
    return SeenText(run, row.local).find("Q)uit to BBS") != std::string::npos;
  })) << SeenText(run, row.local);
  if (row.local) {
    // Nobody on the line: no cursor request, and the screen is the
    // sysop's, drawn in UTF-8 with the status line below it. The clock at
    // its end is the last thing drawn.
    EXPECT_EQ(run.Received().find("\x1b[6n"), std::string::npos);
    EXPECT_NE(run.Received().find("\xE2\x95\x90"), std::string::npos) << "no UTF-8 box line";
    auto statusRow = [&](int r) { return ScreenRowOf(RenderSysopScreen(run.Received()), r); };
    EXPECT_TRUE(WaitUntil(run, [&] { return statusRow(25).substr(74, 3) == "20:"; }))
        << statusRow(25);
    EXPECT_EQ(statusRow(24).substr(0, row.statusLine.size()), row.statusLine) << statusRow(24);
    const std::string left = statusRow(25).substr(70, 3);
    EXPECT_TRUE(left == Right3(row.entryMinutes) || left == Right3(row.entryMinutes - 1))
        << statusRow(25);
  } else {
    EXPECT_NE(run.Received().find('\xCD'), std::string::npos) << "no CP437 box line";
  }

  run.Send("Q");
  ASSERT_EQ(run.WaitExit(10s), 0);
  // Everything is in now: a read may have ended inside a character before.
  if (row.local) {
    EXPECT_TRUE(IsUtf8(run.Received()));
  }
  const std::string last = SeenText(run, row.local);
  EXPECT_NE(last.find("Thank you for using Rattlebones"), std::string::npos) << last;
  EXPECT_NE(last.find(std::string("Please wait while ") + kBoard + " reloads."),
            std::string::npos)
      << last;

  // The caller went through the closing steps under the drop file's name.
  // The list keeps names in name case, and the day of play goes with the
  // caller whatever letter case the host wrote the name in.
  const std::string scores = ReadAnyCase(f, "RATBON.DAT");
  EXPECT_NE(scores.find("\"" + row.listedName + "\",100,\"" + kToday + "\""), std::string::npos)
      << scores;
  const std::string topTen = ReadAnyCase(f, "RATBON.BUL");
  EXPECT_NE(topTen.find(" 100 ," + row.listedName + "\r\n"), std::string::npos) << topTen;

  if (row.text) CheckTextBack(f, *row.text);
  for (const std::string& name : row.unchanged) {
    for (const HostFile& h : files) {
      if (h.name == name) {
        EXPECT_EQ(f.Read(name), h.bytes) << name;
      }
    }
  }
  if (row.binaryBack) row.binaryBack(f);
  // Written back under the host's spelling: no second file beside it.
  for (const HostFile& h : files) {
    const std::filesystem::path path(f.File(h.name));
    int spellings = 0;
    for (const auto& e : std::filesystem::directory_iterator(path.parent_path())) {
      spellings += UpperCase(e.path().filename().string()) ==
                           UpperCase(path.filename().string())
                       ? 1
                       : 0;
    }
    EXPECT_EQ(spellings, 1) << h.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, FormatsEndToEnd, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rb::e2e
