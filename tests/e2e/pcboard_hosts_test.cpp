// The door started with PCBoard files as other BBS hosts write them: names
// and texts padded with NULs, the port as a binary number, a blank date of
// last call, a USERS.SYS that states the long layout on a file of the
// short layout's length. The caller plays a turn and quits the game; the
// score list must hold the name without its padding (so the caller is
// known again the same day), and every file the host wrote comes back
// byte for byte apart from the fields the door owns.
//
// The door's clock starts (libfaketime) at 20:42 on a Tuesday, twelve
// minutes after the caller logged on at 20:30; a run may still cross into
// the next minute, so one spent minute is accepted.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <string>

#include "base/numbers.h"
#include "dropfile/pcboard_fixture.h"
#include "e2e/harness.h"

namespace rb::e2e {
namespace {

using namespace std::chrono_literals;
using pcbtest::ByteRecord;
using pcbtest::SameBytes;

constexpr const char* kFakeNow = "2026-12-15 20:42:00";  // a Tuesday
constexpr const char* kToday = "12-15-2026";
constexpr const char* kMenuPrompt = "Choose One:";
constexpr const char* kBetPrompt = "Amount of bet: $";
constexpr const char* kKeyPrompt = "To Continue";
constexpr const char* kEnterPrompt = ") to Continue";
constexpr const char* kClosing = "Thank you for using";
constexpr const char* kOncePerDay = "may be played only once per day.";
constexpr int kEntryMinutes = 45;  // offset 109 of every PCBOARD.SYS here

std::string Nuls(std::string s, size_t n) {
  s.resize(n, '\0');
  return s;
}

// ------------------------------------------------------------ host files

// PCBOARD.SYS from a host that pads with NULs: every text field, a NUL for
// "no sysop next", two NULs for a switch that is off, the port as the
// number 2, and 40 bytes after record 1.
std::string NulPaddedPcBoardSys() {
  ByteRecord r = pcbtest::RemotePcBoardSys();
  r.Text(84, 25, "Nightowl", '\0')
      .Text(25, 15, "Nightowl", '\0')
      .Text(18, 5, "2400", '\0')
      .Text(80, 4, "X1", '\0')
      .Byte(8, 0)
      .Byte(6, 0)
      .Byte(7, 0)
      .Byte(125, 2);
  return r.bytes + ByteRecord(40, 77).bytes;
}

// The caller's user record with NUL-padded texts and no last call yet.
std::string NulPaddedUserRecord() {
  return pcbtest::CallerUserRecord()
      .Text(25, 24, "SPRINGFIELD, IL", '\0')
      .Text(61, 13, "217-555-0100", '\0')
      .Text(87, 6, "", '\0')
      .Text(123, 30, "LIKES DICE", '\0')
      .bytes;
}

// USERS.SYS that says version 1530 (the long layout, 285 bytes) on a file
// of 258 bytes: no alias at all. The time of last call is NUL-padded.
std::string ShortLongLayoutUsersSys() {
  return pcbtest::UsersSysImage(1530, 258)
      .Text(40, 26, "Nightowl", '\0')
      .Text(134, 6, "09:15", '\0')
      .bytes;
}

// ------------------------------------------------------------ write-back checks

// Minutes left as the door wrote them at offset 109; how many it spent.
int SpentMinutes(const std::string& sys) {
  const int left = static_cast<uint8_t>(sys.at(109)) | (static_cast<uint8_t>(sys.at(110)) << 8);
  EXPECT_TRUE(left == kEntryMinutes || left == kEntryMinutes - 1) << "minutes left " << left;
  return kEntryMinutes - left;
}

// PCBOARD.SYS: minutes used and minutes left move with the time spent;
// every other byte (NULs and the tail past record 1) is the host's.
void ExpectPcBoardSysBack(const std::string& host, const std::string& got) {
  ASSERT_GE(got.size(), 128u);
  const int spent = SpentMinutes(got);
  ByteRecord want(0);
  want.bytes = host;
  want.Int16(54, 12 + spent).Int16(109, kEntryMinutes - spent);
  EXPECT_TRUE(SameBytes(want.bytes, got)) << "PCBOARD.SYS";
}

// ------------------------------------------------------------ the table

struct HostRow {
  const char* name;
  const char* dropFile;  // line 1 of door.cfg
  std::map<std::string, std::string> files;
  std::string listedName;  // as the score list must hold it
  // Checks the files after the first call; `host` is what the host wrote.
  void (*back)(const std::map<std::string, std::string>& host, const TempFolder& f);
};

void PrintTo(const HostRow& r, std::ostream* os) { *os << r.name; }

// Type 1: the user record goes back as the host wrote it (nothing of it
// changed in the call).
void PcBoardSysBack(const std::map<std::string, std::string>& host, const TempFolder& f) {
  ExpectPcBoardSysBack(host.at("PCBOARD.SYS"), f.Read("PCBOARD.SYS"));
  EXPECT_TRUE(SameBytes(host.at("USERS"), f.Read("USERS"))) << "USERS";
}

// Type 2: the user record takes what USERS.SYS says; USERS.SYS keeps its
// 258 bytes and gets the door's stamp, the time (padded as the host
// padded it) and the expiry day number.
void UsersSysBack(const std::map<std::string, std::string>& host, const TempFolder& f) {
  ExpectPcBoardSysBack(host.at("PCBOARD.SYS"), f.Read("PCBOARD.SYS"));

  ByteRecord caller(0);
  caller.bytes = NulPaddedUserRecord();
  caller.Text(25, 24, "PORTLAND, OR", '\0')  // the field was NUL-padded
      .Text(61, 13, "503-555-0111", '\0')
      .Text(74, 13, "503-555-0122")
      .Text(99, 1, "G")
      .Byte(107, 110)
      .Int16(108, 210)
      .Byte(110, 25)
      .Int16(111, 12)
      .Int16(113, 345)
      .Text(123, 30, "HIGH ROLLER", '\0');
  EXPECT_TRUE(SameBytes(pcbtest::UserFile(caller.bytes), f.Read("USERS.DAT"))) << "USERS.DAT";

  const std::string got = f.Read("USERS.SYS");
  ASSERT_EQ(got.size(), 258u);
  const std::string stamp = got.substr(134, 6);
  EXPECT_TRUE(stamp == Nuls("20:42", 6) || stamp == Nuls("20:43", 6)) << stamp;
  ByteRecord want(0);
  want.bytes = host.at("USERS.SYS");
  want.Byte(39, 1).Text(134, 6, stamp).Int16(222, 36524);  // expiry 31 Dec 1999
  EXPECT_TRUE(SameBytes(want.bytes, got)) << "USERS.SYS";
}

const HostRow kRows[] = {
    {"PcBoardSysNulPadded",
     "PCBOARD.SYS",
     {{"PCBOARD.SYS", NulPaddedPcBoardSys()},
      {"PCBOARD.DAT", pcbtest::PcBoardDat("USERS")},
      {"USERS", pcbtest::UserFile(NulPaddedUserRecord())}},
     "Nightowl",
     &PcBoardSysBack},
    {"UsersSysLongVersionOnShortFile",
     "USERS.SYS",
     {{"PCBOARD.SYS", NulPaddedPcBoardSys()},
      {"PCBOARD.DAT", pcbtest::PcBoardDat("USERS.DAT")},
      {"USERS.DAT", pcbtest::UserFile(NulPaddedUserRecord())},
      {"USERS.SYS", ShortLongLayoutUsersSys()}},
     "Nightowl",
     &UsersSysBack},
};

class PcBoardHostsEndToEnd : public ::testing::TestWithParam<HostRow> {
 protected:
  // Lays the host's files (a BBS writes them afresh for every call) and
  // starts the door on them.
  std::unique_ptr<DoorRun> Start(const TempFolder& f) {
    const HostRow& row = GetParam();
    f.Write("door.cfg", DoorConfig(row.dropFile, "The Dice Parlor"));
    for (const auto& [name, bytes] : row.files) f.Write(name, bytes);
    DoorOptions o;
    o.args = {"door.cfg", "/FD"};
    o.folder = f.path();
    if (!SetFakeTime(o, kFakeNow)) return nullptr;
    return std::make_unique<DoorRun>(o);
  }
};

std::string ReadAnyCase(const TempFolder& f, const std::string& upperName) {
  for (const auto& e : std::filesystem::directory_iterator(f.path())) {
    const std::string name = e.path().filename().string();
    if (UpperCase(name) == upperName) return f.Read(name);
  }
  return "<no " + upperName + ">";
}

TEST_P(PcBoardHostsEndToEnd, PlaysRecordsTheTrimmedNameAndWritesBackTheHostsBytes) {
  const HostRow& row = GetParam();
  TempFolder f;
  {
    std::unique_ptr<DoorRun> run = Start(f);
    if (!run) GTEST_SKIP() << "libfaketime is not installed";
    ASSERT_TRUE(run->WaitFor(kMenuPrompt)) << run->Received();
    run->Send("B");
    ASSERT_TRUE(run->WaitFor(kBetPrompt)) << run->ScreenText();
    run->Mark();
    run->Send("10\r");
    ASSERT_TRUE(run->WaitFor(kKeyPrompt)) << run->ScreenText();
    run->Mark();
    run->Send(" ");
    ASSERT_TRUE(run->WaitFor(kBetPrompt)) << run->ScreenText();
    run->Mark();
    run->Send("Q\r");
    ASSERT_TRUE(run->WaitFor(kEnterPrompt)) << run->ScreenText();
    run->Mark();
    run->Send("\r");
    EXPECT_TRUE(run->WaitFor(kClosing)) << run->ScreenText();
    ASSERT_EQ(run->WaitExit(10s), 0);
  }

  // The caller is listed under the name without its padding, with the
  // day of play; no NUL reaches the score files or the bulletins.
  const std::string scores = ReadAnyCase(f, "RATBON.DAT");
  const std::string head = "\"" + row.listedName + "\",";
  const std::string tail = ",\"" + std::string(kToday) + "\"";
  const size_t at = scores.find(head);
  ASSERT_NE(at, std::string::npos) << scores;
  const std::string line = scores.substr(at, scores.find("\r\n", at) - at);
  ASSERT_GT(line.size(), head.size() + tail.size()) << line;
  const std::string score = line.substr(head.size(), line.size() - head.size() - tail.size());
  EXPECT_EQ(score.find_first_not_of("-0123456789"), std::string::npos) << line;
  EXPECT_EQ(line.substr(line.size() - tail.size()), tail) << line;
  const std::string topTen = ReadAnyCase(f, "RATBON.BUL");
  EXPECT_NE(topTen.find("," + row.listedName + "\r\n"), std::string::npos) << topTen;
  for (const auto& e : std::filesystem::directory_iterator(f.path())) {
    const std::string name = e.path().filename().string();
    if (UpperCase(name).rfind("RATBON", 0) != 0) continue;
    EXPECT_EQ(f.Read(name).find('\0'), std::string::npos) << name;
  }

  row.back(row.files, f);
  EXPECT_EQ(f.Read("PCBOARD.DAT"), row.files.at("PCBOARD.DAT"));

  // The BBS hands the same caller to the door again the same day: the
  // name is found in the list and the caller is turned away.
  std::unique_ptr<DoorRun> again = Start(f);
  ASSERT_TRUE(again->WaitFor(kEnterPrompt)) << again->ScreenText();
  EXPECT_NE(again->ScreenText().find(kOncePerDay), std::string::npos) << again->ScreenText();
  again->Mark();
  again->Send("\r");
  EXPECT_TRUE(again->WaitFor(kClosing));
  EXPECT_EQ(again->WaitExit(10s), 0);
}

INSTANTIATE_TEST_SUITE_P(Hosts, PcBoardHostsEndToEnd, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rb::e2e
