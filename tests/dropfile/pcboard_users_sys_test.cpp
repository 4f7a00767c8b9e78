// USERS.SYS (DropFileType 2): PCBOARD.SYS beside it, PCBOARD.DAT, the user
// record and USERS.SYS in both layouts, read field by field and written
// back byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "base/errors.h"
#include "dropfile/drop_file_job.h"
#include "dropfile/pcboard.h"
#include "pcboard_fixture.h"

namespace rb::pcbtest {
namespace {

struct UsersCase {
  const char* name;
  int version;
  size_t size;              // bytes of USERS.SYS
  const char* aliasFlag;    // offset 258 (long files only)
  std::string aliasBytes;   // offset 259, 26 bytes (long files only)
  int minutesUsed;          // offset 220 as read
  int16_t sysopTimeAdjust;  // minutes the sysop took away
  // Expected.
  bool longLayout;
  std::string wantAlias;
  int wantMinutesUsed;
};

// Failures name the case, not its bytes.
void PrintTo(const UsersCase& k, std::ostream* os) { *os << k.name; }

std::string Padded(std::string s) {
  s.resize(26, '\0');
  return s;
}

const UsersCase kUsersCases[] = {
    {"Version1000ShortLayout", 1000, 258, "", "", 45, 5, false, "", 50},
    {"Version1500LongLayoutWithAlias", 1500, 285, "1", Padded("LUCKY"), 45, -10, true, "LUCKY",
     35},
    {"NoAliasFlagIgnoresAliasBytes", 1500, 285, "0", Padded("OLD NAME"), 45, 0, true, "", 45},
    // A NUL that a trimmed leading blank shifts onto an examined position
    // stays in the alias, as PCBoard doors have always read it.
    {"AliasWithLeadingNuls", 1600, 285, "1", Padded(std::string("\0\0AB", 4)), 45, 0, true,
     std::string("\0AB", 3), 45},
    {"ShortVersionFileLongerThanRecord", 1400, 300, "", "", 45, 0, false, "", 45},
    {"MinutesUsedHeldAtTheFieldLimit", 1000, 258, "", "", 32760, 100, false, "", 32767},
    // Hosts that state a long-layout version on a shorter file: what is
    // there is read, the alias as far as the file goes, and the file goes
    // back at its own length.
    {"LongVersionOnShortLayoutLength", 1530, 258, "", "", 45, 0, true, "", 45},
    {"LongVersionEndsOnAliasFlag", 1500, 259, "1", "", 45, 0, true, "", 45},
    {"LongVersionEndsInsideAlias", 1500, 270, "1", Padded("LUCKY"), 45, 0, true, "LUCKY", 45},
};

class UsersSysRoundTrip : public PcBoardFilesTest,
                          public ::testing::WithParamInterface<UsersCase> {};

TEST_P(UsersSysRoundTrip, ReadsTheLayoutAndWritesBackOnlyTheDoorsBytes) {
  const UsersCase& k = GetParam();
  ByteRecord users = UsersSysImage(k.version, k.size);
  users.Int16(220, k.minutesUsed);
  if (k.size > 258 && *k.aliasFlag) {
    users.Text(258, 1, k.aliasFlag);
    const size_t room = k.size - 259;
    users.bytes.replace(259, std::min<size_t>(26, room), k.aliasBytes.substr(0, room));
  }
  // A leading blank at offset 80: rewriting that text would move it.
  const ByteRecord sysRec = RemotePcBoardSys().Text(80, 4, " 7");
  WriteBoard(sysRec.bytes);
  WriteFile("USERS.SYS", users.bytes);
  const std::string userFile = ReadFile("USERS.DAT");
  s.caller.DropFilePath = "USERS.SYS";

  ReadUsersSys(s);

  const CallerRecord& c = s.caller;
  const PcBoardHeld& h = s.held.pcboard;
  EXPECT_EQ(c.DropFileType, 2);
  EXPECT_EQ(h.usersLongLayout, k.longLayout);
  EXPECT_EQ(h.alias, k.wantAlias);
  // PCBOARD.SYS, without the fields USERS.SYS owns.
  EXPECT_EQ(c.ConnectSpeed, "2400");
  EXPECT_EQ(c.FirstName, "JOHN");
  EXPECT_EQ(c.EntryTimeLeft, 45);
  EXPECT_EQ(c.NodeNumber, 3);
  EXPECT_EQ(c.MinutesOnline, 0);
  EXPECT_EQ(h.sysText80, "");
  // User record: only the dates.
  EXPECT_EQ(c.LastCallDate, "02-14-93");
  EXPECT_EQ(h.expiryDate, "991231");
  EXPECT_EQ(h.newFilesScanDate, "930210");
  // USERS.SYS.
  EXPECT_EQ(c.UserName, "JANE ROE");
  EXPECT_EQ(h.city, "PORTLAND, OR");
  EXPECT_EQ(h.dataPhone, "503-555-0111");
  EXPECT_EQ(h.expertMode, "Y");
  EXPECT_EQ(h.protocol, "G");
  EXPECT_EQ(c.SecurityLevel, 110);
  EXPECT_EQ(c.TimesOn, 210);
  EXPECT_EQ(h.pageLength, 25);
  EXPECT_EQ(c.Uploads, 12);
  EXPECT_EQ(c.Downloads, 345);
  EXPECT_EQ(h.comment, "HIGH ROLLER");

  s.caller.SecurityLevel = 111;
  s.caller.Uploads = 13;
  s.caller.Downloads = 346;
  s.caller.MinutesOnline = 27;
  s.times.TimeLeft = 20;
  s.times.SysopTimeAdjust = k.sysopTimeAdjust;

  WriteUsersSys(s);

  // The user record takes what USERS.SYS said, cut to its own widths.
  ByteRecord wantUser = CallerUserRecord();
  wantUser.Text(25, 24, "PORTLAND, OR")
      .Text(61, 13, "503-555-0111")
      .Text(74, 13, "503-555-0122")
      .Text(98, 1, "Y")
      .Text(99, 1, "G")
      .Byte(107, 111)
      .Int16(108, 210)
      .Byte(110, 25)
      .Int16(111, 13)
      .Int16(113, 346)
      .Text(123, 30, "HIGH ROLLER");
  std::string wantUsers = userFile;
  wantUsers.replace(400, 400, wantUser.bytes);
  EXPECT_TRUE(SameBytes(wantUsers, ReadFile("USERS.DAT")));

  // PCBOARD.SYS: the text at offset 80 is not the door's here.
  ByteRecord wantSys = sysRec;
  wantSys.Int16(54, 27).Int16(109, 20);
  EXPECT_TRUE(SameBytes(wantSys.bytes, ReadFile("PCBOARD.SYS")));

  ByteRecord wantUsersSys = users;
  wantUsersSys.Byte(39, 1)
      .Text(134, 6, "14:07")
      .Int16(145, 111)
      .Int16(150, 13)
      .Int16(152, 346)
      .Int16(220, k.wantMinutesUsed)
      .Int16(222, 36524);  // 31 Dec 1999; beyond int16, its low 16 bits
  EXPECT_TRUE(SameBytes(wantUsersSys.bytes, ReadFile("USERS.SYS")));
}

INSTANTIATE_TEST_SUITE_P(Cases, UsersSysRoundTrip, ::testing::ValuesIn(kUsersCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A PCBOARD.SYS too short to read is reported and ends the read at once:
// the reader neither draws nor waits (what the sysop sees:
// door/drop_file_report_test.cpp).
struct HeardReport : DropFileReport {
  void PcBoardSysNotReady() override { ++notReady; }
  int notReady = 0;
};

using UsersSysRead = PcBoardFilesTest;

TEST_F(UsersSysRead, ShortPcBoardSysIsReportedAndEndsTheRun) {
  WriteBoard(RemotePcBoardSys().bytes.substr(0, 100));
  WriteFile("USERS.SYS", UsersSysImage(1000, 258).bytes);
  HeardReport heard;
  s.report = &heard;
  s.caller.DropFilePath = "USERS.SYS";
  EXPECT_THROW(ReadUsersSys(s), DoorExit);
  EXPECT_EQ(heard.notReady, 1);
  EXPECT_EQ(clock_.SleptMs(), 0);
  EXPECT_EQ(s.caller.UserName, "");
}

}  // namespace
}  // namespace rb::pcbtest
