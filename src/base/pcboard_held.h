// What the PCBoard readers keep for their writers. PCBoard's binary records
// are held whole as read; the writers put the door's fields back into these
// bytes, so every byte the door does not own goes back exactly as it came.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace rb {

struct PcBoardHeld {
  // PCBOARD.SYS: the whole file as read. Record 1 is its first 128 bytes;
  // hosts that write a longer file get everything after record 1 back.
  std::vector<uint8_t> sysFile;
  std::string graphics;       // offset 11 as "Y" or "N"
  std::string sysText80;      // the 4 characters at offset 80, trimmed (type 1)
  int32_t downloadBytes = 0;  // offset 63, the allowance in KB times 1024

  // The caller's record of the BBS user file (named by PCBOARD.DAT line 29).
  std::string userFilePath;         // line 29 as read, blanks trimmed
  std::vector<uint8_t> userRecord;  // the 400 bytes as read
  // Values written into the user record. Type 1 takes them from the record
  // itself; type 2 from USERS.SYS (city ... comment), which is what the BBS
  // changed last.
  std::string city;
  std::string dataPhone;
  std::string homePhone;
  std::string expertMode;  // one character
  std::string protocol;    // one character
  uint8_t pageLength = 0;
  std::string comment;
  std::string newFilesScanDate;  // YYMMDD, from the user record for both types
  std::string expiryDate;        // YYMMDD, from the user record for both types

  // USERS.SYS: the whole file as read, and which layout it was read with.
  // Its counters the door does not touch (bytes downloaded, conference,
  // totals, delete flag, messages) stay in these bytes untouched.
  std::vector<uint8_t> usersFile;
  bool usersLongLayout = false;  // version 1500 and above: 285-byte record
  int16_t minutesUsed = 0;       // offset 220, before the sysop's adjustment
  std::string alias;             // long layout only; empty when byte 258 is "0"
};

}  // namespace rb
