// Good drop files of every kind a BBS hands the door, for a remote caller
// "Alice Caller" with an hour left, and the game folder set up for each
// kind: the sample every damaged-input case starts from.
#pragma once
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "dropfile/pcboard_fixture.h"
#include "e2e/fault_kit.h"

namespace rb::e2e::kit {

inline std::string Lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

// "HH:MM" now, for drop files that count the caller's time from the logon.
inline std::string ClockNow() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[8];
  std::strftime(buf, sizeof buf, "%H:%M", &tm);
  return buf;
}

inline std::string CallInfo() {
  return Lines({"Alice Caller", "4", "Springfield, IL", "100", "60", "COLOR", "SECRET", "17", "5",
                "0", "10:15 12/01/26", "x", "0", "0", "0", "0", "555-555-1212", "12/01/26", "N",
                "Z", "12/01/26", "42", "24", "0", "3", "15", "0", "REMOTE", "COM1", "01/01/70",
                "38400", "0", "MNP/V42", "0", "1", "0"});
}

inline std::string DorInfo() {
  return Lines({"Test BBS", "SYSOP", "PERSON", "COM1", "38400 BAUD,N,8,1", "0", "ALICE", "CALLER",
                "Springfield, IL", "1", "100", "60", "-1"});
}

inline std::string SfDoors() {
  return Lines({"17", "Alice Caller", "SECRET", "Alice", "38400", "1", "60", "0", "x", "TRUE",
                "100", "3", "15", "60", "36000", "0", "x", "x", "x", "x", "TRUE", "x", "x", "1",
                "0", "0", "0", "0", "0", "0", "555-555-1212", "Springfield, IL", "x"});
}

inline std::string TriBbs() {
  return Lines({"17", "Alice Caller", "SECRET", "100", "N", "Y", "60", "555-555-1212",
                "Springfield, IL", "01/01/70", "1", "1", "38400", "38400", "x", "Y", "Test BBS",
                "Sysop Person"});
}

inline std::string UserInfo() {
  return Lines({"Alice Caller", "38400", "x", "x", "Y", "10:15", "x", "60", "x", "0", "0", "x", "0",
                "x", "Bonesy", "x", "0", "0", "x"});
}

// Security "A", Alice Caller, speeds, ANSI, last call, limits 60 and 45,
// logged on now.
inline std::string GtUser() { return "A Alice Caller 0 38400,38400 ANSI 12/01/26 60 45 " + ClockNow() + "\r\n"; }

// The files a BBS of each kind leaves for the door, and the door's
// configuration naming the drop file.
inline std::map<std::string, std::string> DropFiles(const std::string& kind) {
  using namespace pcbtest;
  if (kind == "DOOR.SYS") return {{"DOOR.SYS", DoorSys52("Alice Caller")}};
  if (kind == "CALLINFO.BBS") return {{"CALLINFO.BBS", CallInfo()}};
  if (kind == "DORINFO1.DEF") return {{"DORINFO1.DEF", DorInfo()}};
  if (kind == "SFDOORS.DAT") return {{"SFDOORS.DAT", SfDoors()}};
  if (kind == "TRIBBS.SYS") return {{"TRIBBS.SYS", TriBbs()}};
  if (kind == "USERINFO.DAT") return {{"DOOR.SYS", DoorSys52("Alice Caller")}, {"USERINFO.DAT", UserInfo()}};
  if (kind == "GTUSER.BBS") return {{"GTUSER.BBS", GtUser()}};
  const std::map<std::string, std::string> board = {
      {"PCBOARD.SYS", RemotePcBoardSys().bytes},
      {"PCBOARD.DAT", PcBoardDat("USERS.DAT")},
      {"USERS.DAT", UserFile(CallerUserRecord().bytes)}};
  if (kind == "PCBOARD.SYS") return board;
  auto withUsers = board;
  withUsers["USERS.SYS"] = UsersSysImage(1400, 258).bytes;
  return withUsers;  // USERS.SYS
}

inline std::map<std::string, std::string> FolderFor(const std::string& dropKind) {
  auto files = GoodGameFiles();
  files.erase("DOOR.SYS");
  files["door.cfg"] = DoorConfig(dropKind) + (dropKind == "GTUSER.BBS" ? "1\r\n1\r\n" : "");
  for (const auto& [name, bytes] : DropFiles(dropKind)) files[name] = bytes;
  return files;
}

}  // namespace rb::e2e::kit
