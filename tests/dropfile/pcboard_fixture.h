// Shared by the PCBoard drop-file tests: byte records built field by field
// (so a test states every offset it relies on), realistic PCBOARD.SYS, user
// file and USERS.SYS images, and a session on fakes that runs inside a
// fresh temporary folder.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "dropfile/drop_file_job.h"
#include "platform/clock.h"
#include "support/in_temp_folder.h"

namespace rb::pcbtest {

// A record under construction. Unnamed bytes get a pattern, so a writer
// that touches a byte it does not own shows up in a comparison.
struct ByteRecord {
  explicit ByteRecord(size_t n, uint8_t salt = 0) : bytes(n, '\0') {
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>((i * 37 + salt) & 0xFF);
  }
  ByteRecord& Int16(size_t off, int v) {
    bytes.at(off) = static_cast<char>(v & 0xFF);
    bytes.at(off + 1) = static_cast<char>((v >> 8) & 0xFF);
    return *this;
  }
  ByteRecord& Byte(size_t off, int v) {
    bytes.at(off) = static_cast<char>(v);
    return *this;
  }
  // `s` left-aligned in n bytes, padded with `pad`.
  ByteRecord& Text(size_t off, size_t n, std::string_view s, char pad = ' ') {
    for (size_t i = 0; i < n; ++i) bytes.at(off + i) = i < s.size() ? s[i] : pad;
    return *this;
  }
  ByteRecord& Nul(size_t off, size_t n, std::string_view s) { return Text(off, n, s, '\0'); }
  std::string bytes;
};

// PCBOARD.SYS record 1 of a remote caller on node 3, as PCBoard 15 writes it.
inline ByteRecord RemotePcBoardSys() {
  ByteRecord r(128, 11);
  r.Text(0, 2, "-1")             // local screen on
      .Text(2, 2, " 0")          // printer off
      .Text(4, 2, "-1")          // page bell on
      .Text(6, 2, " 0")          // caller alarm off
      .Text(8, 1, "N")           // sysop next
      .Text(9, 2, "-1")          // error-correcting
      .Text(11, 1, "Y")          // graphics
      .Text(13, 5, "19200")      // port speed
      .Text(18, 5, "2400")       // connect speed
      .Int16(23, 2)              // user record 2
      .Text(25, 15, "JOHN")      // first name
      .Int16(52, 1230)           // logged on at 20:30
      .Int16(54, 12)             // minutes used
      .Text(56, 5, "20:30")      // logon time
      .Int16(61, 60)             // minutes allowed
      .Int16(63, 40)             // 40 KB download allowance
      .Text(80, 4, "X1")         // kept for the BBS
      .Text(84, 25, "JOHN DOE")  // full name
      .Int16(109, 45)            // minutes left
      .Byte(111, 3)              // node 3
      .Text(125, 1, "2");        // COM2
  return r;
}

// The caller's user record (record 2 of the user file).
inline ByteRecord CallerUserRecord() {
  ByteRecord r(400, 29);
  r.Text(25, 24, "SPRINGFIELD, IL")
      .Text(61, 13, "217-555-0100")
      .Text(74, 13, "217-555-0199")
      .Text(87, 6, "930214")  // last call 14 Feb 1993
      .Text(98, 1, "Y")       // expert mode
      .Text(99, 1, "Z")       // Zmodem
      .Text(101, 6, "930210")
      .Byte(107, 20)          // security level
      .Int16(108, 57)         // times on
      .Byte(110, 23)          // page length
      .Int16(111, 4)          // uploads
      .Int16(113, 31)         // downloads
      .Text(123, 30, "LIKES DICE")
      .Text(185, 6, "991231");  // account expires 31 Dec 1999
  return r;
}

// Three users; the caller is the second.
inline std::string UserFile(const std::string& callerRecord) {
  return ByteRecord(400, 101).bytes + callerRecord + ByteRecord(400, 202).bytes;
}

// USERS.SYS of the same caller: version `version`, 258 or 285 bytes.
inline ByteRecord UsersSysImage(int version, size_t size) {
  ByteRecord r(size, 53);
  r.Int16(0, version)
      .Byte(39, 0)  // not updated yet
      .Nul(40, 26, "JANE ROE")
      .Nul(66, 25, "PORTLAND, OR")
      .Text(104, 14, "503-555-0111")
      .Text(118, 14, "503-555-0122")
      .Text(134, 6, "09:15")
      .Byte(140, 1)  // expert mode on
      .Text(141, 1, "G")
      .Int16(145, 110)  // security level
      .Int16(147, 210)  // times on
      .Byte(149, 25)    // page length
      .Int16(150, 12)   // uploads
      .Int16(152, 345)  // downloads
      .Nul(158, 31, "HIGH ROLLER")
      .Int16(220, 45)  // minutes used
      .Int16(222, 0);  // expiry day number
  if (size >= 285) r.Text(258, 1, "1").Nul(259, 26, "LUCKY");
  return r;
}

// PCBOARD.DAT with the user file's path on line 29 and `lines` lines.
inline std::string PcBoardDat(const std::string& userFile, size_t lines = 119) {
  std::string out;
  for (size_t i = 1; i <= lines; ++i) {
    out += (i == 29 ? userFile : "LINE " + std::to_string(i)) + "\r\n";
  }
  return out;
}


class PcBoardFilesTest : public ::testing::Test {
 protected:
  PcBoardFilesTest() : clock_(LocalTime{2024, 3, 15, 14, 7, 0, 0}), s{caller_, held_, clock_} {}

  void SetUp() override {
    // A developer's own PCBDAT must not steer the tests.
    unsetenv("PCBDAT");
    folder_.emplace();
  }
  void TearDown() override {
    unsetenv("PCBDAT");
    folder_.reset();
  }

  void WriteFile(const std::string& name, const std::string& bytes) {
    InTempFolder::Write(name, bytes);
  }
  std::string ReadFile(const std::string& name) { return InTempFolder::Read(name); }

  // The usual set: PCBOARD.SYS (with `sys` bytes), PCBOARD.DAT naming
  // USERS.DAT, and a user file with the caller as record 2.
  void WriteBoard(const std::string& sys) {
    WriteFile("PCBOARD.SYS", sys);
    WriteFile("PCBOARD.DAT", PcBoardDat("USERS.DAT"));
    WriteFile("USERS.DAT", UserFile(CallerUserRecord().bytes));
  }

  FakeClock clock_;
  CallerRecord caller_;
  DropFileHeld held_;
  DropFileJob s;

 private:
  std::optional<InTempFolder> folder_;
};

// Byte-by-byte comparison that names the first few differing offsets.
inline ::testing::AssertionResult SameBytes(const std::string& want, const std::string& got) {
  if (want == got) return ::testing::AssertionSuccess();
  auto r = ::testing::AssertionFailure();
  if (want.size() != got.size()) r << "size " << got.size() << ", expected " << want.size() << "; ";
  int shown = 0;
  for (size_t i = 0; i < want.size() && i < got.size() && shown < 8; ++i) {
    if (want[i] != got[i]) {
      r << "offset " << i << ": " << int(uint8_t(got[i])) << " expected " << int(uint8_t(want[i]))
        << "; ";
      ++shown;
    }
  }
  return r;
}

}  // namespace rb::pcbtest
