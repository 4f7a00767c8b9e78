// PCBOARD.SYS with PCBOARD.DAT and the user file (DropFileType 1): real
// files read into the caller record field by field, then written back and
// compared byte for byte, only the door's fields differing.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <ostream>

#include "base/errors.h"
#include "dropfile/drop_file_job.h"
#include "dropfile/pcboard.h"
#include "pcboard_fixture.h"

namespace rb::pcbtest {
namespace {

struct SysCase {
  const char* name;
  // How this BBS's PCBOARD.SYS differs from the remote caller's.
  const char* connectSpeed;  // offset 18
  const char* sysopNext;     // offset 8
  const char* errorCorrect;  // offset 9
  const char* graphics;      // offset 11
  const char* text80;        // offset 80
  int downloadKb;            // offset 63
  size_t tail;               // bytes after record 1
  // What the reader makes of it.
  const char* wantConnect;
  const char* wantSysopNext;
  int16_t wantErrorCorrecting;
  int16_t wantColor;
  int32_t wantDownloadBytes;
  // The sysop's keys during the run, and what goes back.
  const char* newSysopNext;  // nullptr: untouched
  const char* backSysopNext;
  const char* backGraphics;
  const char* backText80;
};

// Failures name the case, not its bytes.
void PrintTo(const SysCase& k, std::ostream* os) { *os << k.name; }

const SysCase kSysCases[] = {
    {"RemoteCaller", "2400", "N", "-1", "Y", "X1", 40, 0,  //
     "2400", "N", 1, -1, 40960,                            //
     "X", "X", "Y", "X1  "},
    {"LocalLoginBlankSysopNext", "Local", " ", " 0", "N", "X1", 40, 0,  //
     "LOCAL", "", 0, 0, 40960,                                         //
     nullptr, " ", "N", "X1  "},
    // A graphics byte that reads as no graphics and a held text with a
    // leading blank: neither value changes, so both bytes stay.
    {"LongFileKeepsTail", "14400", "X", "-1", "y", " 7", 0, 2048,  //
     "14400", "X", 1, 0, 0,                                        //
     "", " ", "y", " 7  "},
};

class PcBoardSysRoundTrip : public PcBoardFilesTest,
                            public ::testing::WithParamInterface<SysCase> {};

TEST_P(PcBoardSysRoundTrip, ReadsFieldsAndWritesBackOnlyTheDoorsBytes) {
  const SysCase& k = GetParam();
  ByteRecord sysRec = RemotePcBoardSys();
  sysRec.Text(18, 5, k.connectSpeed)
      .Text(8, 1, k.sysopNext)
      .Text(9, 2, k.errorCorrect)
      .Text(11, 1, k.graphics)
      .Text(80, 4, k.text80)
      .Int16(63, k.downloadKb);
  const std::string tail = ByteRecord(k.tail, 77).bytes;
  const std::string sysFile = sysRec.bytes + tail;
  WriteBoard(sysFile);
  const std::string userFile = ReadFile("USERS.DAT");
  s.caller.DropFilePath = "PCBOARD.SYS";

  ReadPcBoardSys(s);

  const CallerRecord& c = s.caller;
  EXPECT_EQ(c.DropFileType, 1);
  EXPECT_EQ(c.ConnectSpeed, k.wantConnect);
  EXPECT_EQ(c.PortSpeed, "19200");
  EXPECT_TRUE(c.LocalDisplay);
  EXPECT_FALSE(c.PrinterOn);
  EXPECT_TRUE(c.PageBell);
  EXPECT_FALSE(c.CallerAlarm);
  EXPECT_EQ(c.SysopNextFlag, k.wantSysopNext);
  EXPECT_EQ(c.ErrorCorrecting, k.wantErrorCorrecting);
  EXPECT_EQ(c.ColorGraphics, k.wantColor != 0);
  EXPECT_EQ(c.UserRecordNumber, 2);
  EXPECT_EQ(c.FirstName, "JOHN");
  EXPECT_EQ(c.LogonMinute, 1230);
  EXPECT_EQ(c.MinutesOnline, 12);
  EXPECT_EQ(c.LogonTime, "20:30");
  EXPECT_EQ(c.TimeAllowed, 60);
  EXPECT_EQ(s.held.pcboard.downloadBytes, k.wantDownloadBytes);
  EXPECT_EQ(c.UserName, "JOHN DOE");
  EXPECT_EQ(c.EntryTimeLeft, 45);
  EXPECT_EQ(c.NodeNumber, 3);
  EXPECT_EQ(c.ComPort, 2);
  // From the user record.
  EXPECT_EQ(c.LastCallDate, "02-14-93");
  EXPECT_EQ(c.SecurityLevel, 20);
  EXPECT_EQ(c.TimesOn, 57);
  EXPECT_EQ(c.Uploads, 4);
  EXPECT_EQ(c.Downloads, 31);

  // The run: the sysop turns the local screen off and the printer on,
  // raises the level; the caller transfers files; time passes.
  s.caller.LocalDisplay = false;
  s.caller.PrinterOn = true;
  s.caller.SecurityLevel = 21;
  s.caller.Uploads = 5;
  s.caller.Downloads = 70000;  // beyond the field: its low 16 bits go back
  s.caller.MinutesOnline = 27;
  s.times.TimeLeft = 33;
  if (k.newSysopNext) s.caller.SysopNextFlag = k.newSysopNext;
  // Another node updates user 3 while this caller plays.
  std::string userFileNow = userFile;
  userFileNow.replace(800, 400, ByteRecord(400, 250).bytes);
  WriteFile("USERS.DAT", userFileNow);

  WritePcBoardSys(s);

  ByteRecord wantSys = sysRec;
  wantSys.Text(0, 2, " 0")
      .Text(2, 2, "-1")
      .Text(8, 1, k.backSysopNext)
      .Text(11, 1, k.backGraphics)
      .Int16(54, 27)
      .Text(80, 4, k.backText80)
      .Int16(109, 33);
  EXPECT_TRUE(SameBytes(wantSys.bytes + tail, ReadFile("PCBOARD.SYS")));

  ByteRecord wantUser = CallerUserRecord();
  wantUser.Byte(107, 21).Int16(111, 5).Int16(113, 70000 & 0xFFFF);
  std::string wantUsers = userFileNow;
  wantUsers.replace(400, 400, wantUser.bytes);
  EXPECT_TRUE(SameBytes(wantUsers, ReadFile("USERS.DAT")));
}

INSTANTIATE_TEST_SUITE_P(Cases, PcBoardSysRoundTrip, ::testing::ValuesIn(kSysCases),
                         [](const auto& info) { return std::string(info.param.name); });

using PcBoardSysRead = PcBoardFilesTest;

TEST_F(PcBoardSysRead, EmptyConnectSpeedEndsTheRunSilently) {
  // Nothing after PCBOARD.SYS exists: reading on would be a failure.
  WriteFile("PCBOARD.SYS", RemotePcBoardSys().Text(18, 5, "").bytes);
  s.caller.DropFilePath = "PCBOARD.SYS";
  EXPECT_THROW(ReadPcBoardSys(s), DoorExit);
  EXPECT_EQ(s.caller.ConnectSpeed, "");
  EXPECT_EQ(s.caller.UserName, "");
}

TEST_F(PcBoardSysRead, PcbDatVariableNamesTheConfiguration) {
  WriteBoard(RemotePcBoardSys().bytes);
  std::filesystem::remove("PCBOARD.DAT");
  std::filesystem::create_directory("cfg");
  WriteFile("cfg/main.dat", PcBoardDat("USERS.DAT   "));  // trailing blanks too
  setenv("PCBDAT", "CFG\\MAIN.DAT", 1);
  s.caller.DropFilePath = "PCBOARD.SYS";
  ReadPcBoardSys(s);
  EXPECT_EQ(s.held.pcboard.userFilePath, "USERS.DAT");
  EXPECT_EQ(s.caller.SecurityLevel, 20);
}

TEST_F(PcBoardSysRead, PcbDatLine78LeavesABlankSysopNextBlank) {
  WriteFile("PCBOARD.SYS", RemotePcBoardSys().Text(8, 1, " ").bytes);
  std::string dat = PcBoardDat("USERS.DAT");
  dat.replace(dat.find("LINE 78"), 7, "-1");
  WriteFile("PCBOARD.DAT", dat);
  WriteFile("USERS.DAT", UserFile(CallerUserRecord().bytes));
  s.caller.DropFilePath = "PCBOARD.SYS";
  ReadPcBoardSys(s);
  EXPECT_EQ(s.caller.SysopNextFlag, "");
}

TEST_F(PcBoardSysRead, DropFileNamedInOtherCaseIsFound) {
  WriteBoard(RemotePcBoardSys().bytes);
  std::filesystem::rename("PCBOARD.SYS", "pcboard.sys");
  std::filesystem::rename("PCBOARD.DAT", "pcboard.dat");
  s.caller.DropFilePath = "PCBOARD.SYS";
  ReadPcBoardSys(s);
  EXPECT_EQ(s.caller.UserName, "JOHN DOE");
}

}  // namespace
}  // namespace rb::pcbtest
