// PCBoard files as other BBS hosts write them: text fields padded with
// NULs instead of blanks, a false switch as "0 " or two NULs, the port as
// a binary number, a blank date of last call. Each row puts one host's
// bytes into an otherwise ordinary set of files, checks what the door
// reads from them, runs a call that changes only the time, and expects
// every file back byte for byte apart from the time fields.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "dropfile/drop_file_job.h"
#include "dropfile/pcboard.h"
#include "pcboard_fixture.h"

namespace rb::pcbtest {
namespace {

enum class In { PcBoardSys, UserRecord, UsersSys };

struct HostCase {
  const char* name;
  int16_t type;  // DropFileType: 1 PCBOARD.SYS, 2 USERS.SYS
  In file;       // where this host's bytes go
  size_t offset;
  std::string bytes;
  std::string (*read)(const DropFileJob&);  // what the door made of them
  std::string want;
  // The field's bytes after the write-back when the door rewrites it;
  // empty: the host's bytes come back.
  std::string back = "";
};

void PrintTo(const HostCase& k, std::ostream* os) { *os << k.name; }

std::string Nuls(std::string s, size_t n) {
  s.resize(n, '\0');
  return s;
}

std::string UserName(const DropFileJob& s) { return s.caller.UserName; }
std::string FirstName(const DropFileJob& s) { return s.caller.FirstName; }
std::string ConnectSpeed(const DropFileJob& s) { return s.caller.ConnectSpeed; }
std::string PortSpeed(const DropFileJob& s) { return s.caller.PortSpeed; }
std::string SysopNext(const DropFileJob& s) { return s.caller.SysopNextFlag; }
std::string Text80(const DropFileJob& s) { return s.held.pcboard.sysText80; }
std::string Printer(const DropFileJob& s) { return std::to_string(s.caller.PrinterOn); }
std::string Alarm(const DropFileJob& s) { return std::to_string(s.caller.CallerAlarm); }
std::string Graphics(const DropFileJob& s) { return s.caller.ColorGraphics ? "-1" : "0"; }
std::string ComPort(const DropFileJob& s) { return std::to_string(s.caller.ComPort); }
std::string City(const DropFileJob& s) { return s.held.pcboard.city; }
std::string DataPhone(const DropFileJob& s) { return s.held.pcboard.dataPhone; }
std::string Comment(const DropFileJob& s) { return s.held.pcboard.comment; }
std::string Protocol(const DropFileJob& s) { return s.held.pcboard.protocol; }
std::string LastCall(const DropFileJob& s) { return s.caller.LastCallDate; }

const HostCase kHostCases[] = {
    // PCBOARD.SYS read for DropFileType 1.
    {"FullNameNulPadded", 1, In::PcBoardSys, 84, Nuls("Nightowl", 25), UserName, "Nightowl"},
    {"FullNameBlanksThenNuls", 1, In::PcBoardSys, 84, Nuls("Nightowl   ", 25), UserName,
     "Nightowl"},
    {"FirstNameNulPadded", 1, In::PcBoardSys, 25, Nuls("Nightowl", 15), FirstName, "Nightowl"},
    {"ConnectSpeedNulPadded", 1, In::PcBoardSys, 18, Nuls("2400", 5), ConnectSpeed, "2400"},
    {"PortSpeedNulPadded", 1, In::PcBoardSys, 13, Nuls("9600", 5), PortSpeed, "9600"},
    {"SysopNextNul", 1, In::PcBoardSys, 8, Nuls("", 1), SysopNext, ""},
    {"Text80NulPadded", 1, In::PcBoardSys, 80, Nuls("X1", 4), Text80, "X1"},
    {"Text80AllNuls", 1, In::PcBoardSys, 80, Nuls("", 4), Text80, ""},
    {"Text80LeadingBlank", 1, In::PcBoardSys, 80, " 7  ", Text80, "7"},
    {"FalseSwitchAsNuls", 1, In::PcBoardSys, 2, Nuls("", 2), Printer, "0"},
    {"FalseSwitchLeftAligned", 1, In::PcBoardSys, 6, "0 ", Alarm, "0"},
    {"GraphicsNul", 1, In::PcBoardSys, 11, Nuls("", 1), Graphics, "0"},
    {"PortAsBinaryNumber", 1, In::PcBoardSys, 125, "\x02", ComPort, "2"},
    {"PortAsNul", 1, In::PcBoardSys, 125, Nuls("", 1), ComPort, "0"},
    {"PortAsBlank", 1, In::PcBoardSys, 125, " ", ComPort, "0"},
    // The user record read for DropFileType 1.
    {"CityNulPadded", 1, In::UserRecord, 25, Nuls("SPRINGFIELD, IL", 24), City,
     "SPRINGFIELD, IL"},
    {"DataPhoneNulPadded", 1, In::UserRecord, 61, Nuls("217-555-0100", 13), DataPhone,
     "217-555-0100"},
    {"CommentLeadingBlanks", 1, In::UserRecord, 123, "  LIKES DICE" + std::string(18, ' '),
     Comment, "LIKES DICE"},
    {"ProtocolNul", 1, In::UserRecord, 99, Nuls("", 1), Protocol, std::string(1, '\0')},
    // A caller's first call: no date yet.
    {"LastCallBlank", 1, In::UserRecord, 87, "      ", LastCall, "--"},
    {"LastCallNuls", 1, In::UserRecord, 87, Nuls("", 6), LastCall, "--"},
    // DropFileType 2: USERS.SYS, and the PCBOARD.SYS fields it does not read.
    {"UsersSysNameBlankPadded", 2, In::UsersSys, 40, "Nightowl" + std::string(18, ' '), UserName,
     "Nightowl"},
    {"UsersSysDataPhoneNulPadded", 2, In::UsersSys, 104, Nuls("503-555-0111", 14), DataPhone,
     "503-555-0111"},
    {"UsersSysLastTimeNulPadded", 2, In::UsersSys, 134, Nuls("09:15", 6), UserName, "JANE ROE",
     Nuls("14:07", 6)},
    {"UsersSysPcBoardNameNulPadded", 2, In::PcBoardSys, 84, Nuls("Nightowl", 25), UserName,
     "JANE ROE"},
    {"UsersSysPcBoardText80Nuls", 2, In::PcBoardSys, 80, Nuls("", 4), Text80, ""},
    {"UsersSysLastCallBlank", 2, In::UserRecord, 87, "      ", LastCall, "--"},
};

class PcBoardHostBytes : public PcBoardFilesTest,
                         public ::testing::WithParamInterface<HostCase> {};

TEST_P(PcBoardHostBytes, ReadLenientlyAndWrittenBackAsTheHostWroteThem) {
  const HostCase& k = GetParam();
  ByteRecord sys = RemotePcBoardSys();
  ByteRecord user = CallerUserRecord();
  ByteRecord usersSys = UsersSysImage(1500, 285);
  ByteRecord& target = k.file == In::PcBoardSys ? sys : k.file == In::UserRecord ? user : usersSys;
  target.bytes.replace(k.offset, k.bytes.size(), k.bytes);
  WriteFile("PCBOARD.SYS", sys.bytes);
  WriteFile("PCBOARD.DAT", PcBoardDat("USERS.DAT"));
  WriteFile("USERS.DAT", UserFile(user.bytes));
  WriteFile("USERS.SYS", usersSys.bytes);
  s.caller.DropFilePath = k.type == 1 ? "PCBOARD.SYS" : "USERS.SYS";

  k.type == 1 ? ReadPcBoardSys(s) : ReadUsersSys(s);
  EXPECT_EQ(k.read(s), k.want);

  // A call that changes nothing but the time.
  s.caller.MinutesOnline = 20;
  s.times.TimeLeft = 30;
  k.type == 1 ? WritePcBoardSys(s) : WriteUsersSys(s);

  ByteRecord wantSys = sys;
  wantSys.Int16(54, 20).Int16(109, 30);
  ByteRecord wantUser = user;
  ByteRecord wantUsersSys = usersSys;
  if (k.type == 2) {
    // The user record takes what USERS.SYS says; USERS.SYS gets the
    // door's stamp, the time of day and the expiry day number.
    wantUser.Text(25, 24, "PORTLAND, OR")
        .Text(61, 13, "503-555-0111")
        .Text(74, 13, "503-555-0122")
        .Text(99, 1, "G")
        .Byte(107, 110)
        .Int16(108, 210)
        .Byte(110, 25)
        .Int16(111, 12)
        .Int16(113, 345)
        .Text(123, 30, "HIGH ROLLER");
    wantUsersSys.Byte(39, 1).Text(134, 6, "14:07").Int16(222, 36524);
  }
  ByteRecord& wantTarget =
      k.file == In::PcBoardSys ? wantSys : k.file == In::UserRecord ? wantUser : wantUsersSys;
  if (!k.back.empty()) wantTarget.bytes.replace(k.offset, k.back.size(), k.back);

  EXPECT_TRUE(SameBytes(wantSys.bytes, ReadFile("PCBOARD.SYS"))) << "PCBOARD.SYS";
  EXPECT_TRUE(SameBytes(UserFile(wantUser.bytes), ReadFile("USERS.DAT"))) << "USERS.DAT";
  EXPECT_TRUE(SameBytes(wantUsersSys.bytes, ReadFile("USERS.SYS"))) << "USERS.SYS";
}

INSTANTIATE_TEST_SUITE_P(Hosts, PcBoardHostBytes, ::testing::ValuesIn(kHostCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rb::pcbtest
