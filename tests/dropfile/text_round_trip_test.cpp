// Every text drop file the door writes back: a realistic file in, the caller
// record checked, the file written with 53 minutes left, and every line
// compared with what that format's writer gives back.
#include <functional>

#include "dropfile/getsys.h"
#include "text_fixture.h"

namespace rb::droptext {
namespace {

const std::vector<std::string> kDoorSys = {
    "COM2:", "19200", "8", "3", "38400", "Y", "N", "Y", "N", "JOHN Q PUBLIC",
    "SPRINGFIELD, IL", "217-555-1212", "217-555-3434", "SECRET", "110", "42", "03/14/24",
    "3600", "60", "gr", "24", "N", "1,2,3", "1", "12/31/99", "17", "Z", "5", "12", "100",
    "2048", "01/01/70", "C:\\BBS\\MSGS", "C:\\BBS\\FILES", "JANE SYSOP", "JQP", "00:00", "Y",
    "Y", "Y", "7", "0", "03/10/24", "14:05", "20:30", "10", "2", "300", "500", "Likes dice",
    "4", "9"};

const std::vector<std::string> kCallInfo = {
    "JOHN Q PUBLIC", "3", "SPRINGFIELD, IL", "50", "45", "COLOR", "SECRET", "17", "12",
    "14:05", "14:05 03/15/24", "30", "0", "0", "0", "999", "217-555-1212", "03/14/24 20:30",
    "NOVICE", "Z", "03/10/24", "42", "24", "0", "5", "12", "8", "REMOTE", "COM1", "01/01/70",
    "38400", "N", "MNP/V42BIS", "0", "2", "0"};

const std::vector<std::string> kDorInfo = {
    "THE DICE PARLOR", "JANE", "SYSOP", "COM1", "19200 BAUD,N,8,1", "0", "JOHN", "PUBLIC",
    "SPRINGFIELD, IL", "1", "110", "60", "1"};

const std::vector<std::string> kSfDoors = {
    "17", "JOHN Q PUBLIC", "SECRET", "JOHN", "19200", "2", "60", "1440", "C:\\SF\\", "TRUE",
    "50", "5", "12", "90", "50400", "30", "FALSE", "FALSE", "FALSE", "FALSE", "TRUE", "FALSE",
    "FALSE", "1", "0", "0", "0", "0", "0", "0", "217-555-1212", "SPRINGFIELD, IL"};

const std::vector<std::string> kTriBbs = {
    "17", "John Q Public  ", "SECRET", "50", "N", "Y", "60", "217-555-1212",
    "Springfield, IL", "01/01/70", "2", "1", "19200", "38400", "0", "Y", "The Dice Parlor",
    "Jane Sysop"};

const std::vector<std::string> kUserInfo = {
    "JOHN Q PUBLIC", "14400", "SPRINGFIELD, IL", "217-555-1212", "Y", "13:45 03/15/24",
    "03/14/24", "75", "Z", "24", "1", "NOVICE", "0", "01/01/70", "DICEMAN", "NONE", "100",
    "2048", "Likes dice"};

// One row for each format: a realistic host file, the lines the writer must give back, and checks
// on what the reader made of it.
struct RoundTrip {
  const char* name;
  std::string path;                    // DropFilePath
  std::vector<std::string> in;         // the file as the host wrote it
  std::vector<std::string> expected;   // the file as the door gives it back
  // This runs on the caller record right after reading, before start-up defaults or the new time
  // are applied.
  std::function<void(const CallerRecord&)> check;
};

// This lets gtest name a failing row by its file name instead of dumping the struct's bytes.
void PrintTo(const RoundTrip& t, std::ostream* os) { *os << t.path; }

const RoundTrip kRoundTrips[] = {
    {"DoorSys", "DOOR.SYS", kDoorSys,
     WithLines(kDoorSys, {{17, "03-14-24"}, {19, "53"}, {20, "GR"}}),
     [](const CallerRecord& c) {
       EXPECT_EQ(c.DropFileType, 3);
       EXPECT_EQ(c.ComPort, 2);
       EXPECT_EQ(c.ConnectSpeed, "19200");
       EXPECT_EQ(c.NodeNumber, 3);
       EXPECT_EQ(c.PortSpeed, "38400");
       EXPECT_TRUE(c.LocalDisplay);
       EXPECT_FALSE(c.PrinterOn);
       EXPECT_TRUE(c.PageBell);
       EXPECT_FALSE(c.CallerAlarm);
       EXPECT_EQ(c.UserName, "JOHN Q PUBLIC");
       EXPECT_EQ(c.SecurityLevel, 110);
       EXPECT_EQ(c.TimesOn, 42);
       EXPECT_EQ(c.LastCallDate, "03-14-24");
       EXPECT_EQ(c.EntryTimeLeft, 60);
       EXPECT_TRUE(c.ColorGraphics);
       EXPECT_EQ(c.UserRecordNumber, 17);
       EXPECT_EQ(c.Uploads, 5);
       EXPECT_EQ(c.Downloads, 12);
       EXPECT_TRUE(c.ErrorCorrecting);
       EXPECT_EQ(c.LogonTime, "14:05");
       EXPECT_EQ(c.LogonMinute, 14 * 60 + 5);
     }},
    {"CallInfo", "CALLINFO.BBS", kCallInfo, WithLines(kCallInfo, {{5, "53"}}),
     [](const CallerRecord& c) {
       EXPECT_EQ(c.DropFileType, 4);
       EXPECT_EQ(c.UserName, "JOHN Q PUBLIC");
       EXPECT_EQ(c.ConnectSpeed, "9600");
       EXPECT_EQ(c.SecurityLevel, 50);
       EXPECT_EQ(c.EntryTimeLeft, 45);
       EXPECT_TRUE(c.ColorGraphics);
       EXPECT_EQ(c.UserRecordNumber, 17);
       EXPECT_EQ(c.MinutesOnline, 12);
       EXPECT_EQ(c.LogonTime, "14:05");
       EXPECT_EQ(c.LogonMinute, 14 * 60 + 5);
       EXPECT_EQ(c.LastCallDate, "03-14-24");
       EXPECT_EQ(c.TimesOn, 42);
       EXPECT_EQ(c.Uploads, 5);
       EXPECT_EQ(c.Downloads, 12);
       EXPECT_EQ(c.ComPort, 1);
       EXPECT_EQ(c.PortSpeed, "38400");
       EXPECT_TRUE(c.ErrorCorrecting);
       EXPECT_EQ(c.NodeNumber, 2);
       EXPECT_TRUE(c.LocalDisplay);
     }},
    {"DorInfo", "DORINFO3.DEF", kDorInfo, WithLines(kDorInfo, {{11, " 110"}, {12, " 53"}}),
     [](const CallerRecord& c) {
       EXPECT_EQ(c.DropFileType, 6);
       EXPECT_EQ(c.ComPort, 1);
       EXPECT_EQ(c.ConnectSpeed, "19200");
       EXPECT_EQ(c.PortSpeed, "19200");
       EXPECT_EQ(c.FirstName, "JOHN");
       EXPECT_EQ(c.UserName, "JOHN PUBLIC");
       EXPECT_TRUE(c.ColorGraphics);
       EXPECT_EQ(c.SecurityLevel, 110);
       EXPECT_EQ(c.EntryTimeLeft, 60);
       EXPECT_EQ(c.NodeNumber, 3);
       EXPECT_TRUE(c.LocalDisplay);
       EXPECT_EQ(c.LogonTime, "14:30");
       EXPECT_EQ(c.LogonMinute, 14 * 60 + 30);
       EXPECT_EQ(c.TimesOn, 1);
       EXPECT_EQ(c.LastCallDate, "01-01-80");
     }},
    {"SfDoors", "SFDOORS.DAT", kSfDoors, WithLines(kSfDoors, {{7, "53"}}),
     [](const CallerRecord& c) {
       EXPECT_EQ(c.DropFileType, 7);
       EXPECT_EQ(c.UserRecordNumber, 17);
       EXPECT_EQ(c.UserName, "JOHN Q PUBLIC");
       EXPECT_EQ(c.FirstName, "JOHN");
       EXPECT_EQ(c.ConnectSpeed, "19200");
       EXPECT_EQ(c.ComPort, 2);
       EXPECT_EQ(c.EntryTimeLeft, 60);
       EXPECT_TRUE(c.AnsiTerminal);
       EXPECT_TRUE(c.ColorGraphics);
       EXPECT_EQ(c.SecurityLevel, 50);
       EXPECT_EQ(c.Uploads, 5);
       EXPECT_EQ(c.Downloads, 12);
       EXPECT_EQ(c.TimeAllowed, 90);
       EXPECT_EQ(c.LogonTime, "14:0");
       EXPECT_EQ(c.LogonMinute, 14 * 60 + 30);  // now, not the file's time
       EXPECT_TRUE(c.ErrorCorrecting);
       EXPECT_EQ(c.NodeNumber, 1);
       EXPECT_TRUE(c.LocalDisplay);
       EXPECT_EQ(c.LastCallDate, "03-15-24");
       EXPECT_EQ(c.TimesOn, 1);
     }},
    {"TriBbs", "TRIBBS.SYS", kTriBbs, WithLines(kTriBbs, {{7, "53"}}),
     [](const CallerRecord& c) {
       EXPECT_EQ(c.DropFileType, 10);
       EXPECT_EQ(c.UserRecordNumber, 17);
       EXPECT_EQ(c.UserName, "John Q Public  ");
       EXPECT_EQ(c.FirstName, "John");
       EXPECT_EQ(c.SecurityLevel, 50);
       EXPECT_TRUE(c.AnsiTerminal);
       EXPECT_EQ(c.EntryTimeLeft, 60);
       EXPECT_EQ(c.NodeNumber, 2);
       EXPECT_EQ(c.ComPort, 1);
       EXPECT_EQ(c.ConnectSpeed, "19200");
       EXPECT_EQ(c.PortSpeed, "38400");
       EXPECT_TRUE(c.ErrorCorrecting);
       EXPECT_EQ(c.SysopName, "Jane Sysop");
       EXPECT_EQ(c.SysopFirst, "Jane");
       EXPECT_EQ(c.SysopLast, "Sysop");
       EXPECT_TRUE(c.LocalDisplay);
       EXPECT_EQ(c.LogonMinute, 14 * 60 + 30);
       EXPECT_EQ(c.TimesOn, 1);
       EXPECT_EQ(c.LastCallDate, "01-01-80");
     }},
    {"UserInfo", "USERINFO.DAT", kUserInfo, WithLines(kUserInfo, {{8, "53"}}),
     [](const CallerRecord& c) {
       EXPECT_EQ(c.DropFileType, 8);
       EXPECT_EQ(c.DropFilePath, "USERINFO.DAT");
       EXPECT_EQ(c.UserName, "JOHN Q PUBLIC");
       EXPECT_EQ(c.ConnectSpeed, "14400");
       EXPECT_TRUE(c.ErrorCorrecting);
       EXPECT_EQ(c.LogonTime, "13:45");
       EXPECT_EQ(c.LogonMinute, 13 * 60 + 45);
       EXPECT_EQ(c.EntryTimeLeft, 75);
       // Where USERINFO.DAT is silent, the DOOR.SYS beside it stands.
       EXPECT_EQ(c.ComPort, 2);
       EXPECT_EQ(c.NodeNumber, 3);
       EXPECT_EQ(c.SecurityLevel, 110);
       EXPECT_EQ(c.TimesOn, 42);
       EXPECT_EQ(c.Downloads, 12);
     }},
};

// The fixture supplies the session `s` and the file helpers used below.
class TextRoundTrip : public TextDropFileTest, public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(TextRoundTrip, ReadsTheCallerAndWritesEveryLineBack) {
  const RoundTrip& t = GetParam();
  // Each line is written with CR LF endings, as the host would write it.
  WriteFile(t.path, Crlf(t.in));
  // USERINFO.DAT is read with the DOOR.SYS beside it, so that file must exist as well.
  if (t.path == "USERINFO.DAT") WriteFile("DOOR.SYS", Crlf(kDoorSys));
  s.caller.DropFilePath = t.path;

  ReadDropFile(s, DropFileKind(t.path));
  t.check(s.caller);

  // Start-up values are filled in first, so PutSys writes from a record like the one a real run
  // holds.
  CompleteLikeStartup(s.caller);
  // 53 is the value each expected file carries on its time-left line.
  s.times.TimeLeft = 53;
  // The test stops here if the write fails, so the line comparison never runs against a stale or
  // missing file.
  ASSERT_TRUE(PutSys(s));
  ExpectSameLines(t.expected, SplitCrlf(ReadFile(t.path)));
  if (t.path == "USERINFO.DAT") {
    EXPECT_EQ(ReadFile("DOOR.SYS"), Crlf(kDoorSys));  // read with it, not written
  }
}

// Each instance is named after the row's name field, such as
// Formats/TextRoundTrip.ReadsTheCallerAndWritesEveryLineBack/DoorSys.
INSTANTIATE_TEST_SUITE_P(Formats, TextRoundTrip, ::testing::ValuesIn(kRoundTrips),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rb::droptext
