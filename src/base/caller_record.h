// The caller record: who is calling and how, as the drop file told it
// (or start-up set it for a local run). Every layer from the drop files up
// reads it; the readers fill it and the writers give it back.
#pragma once
#include <cstdint>
#include <string>

namespace rb {

// Who is calling and how. Flags hold -1 / 0 unless noted.
struct CallerRecord {
  int16_t DropFileType = 0;  // 1 PCBOARD.SYS ... 11 DOOR32.SYS, 0 none
  std::string DropFilePath;  // upper case, placeholders expanded
  std::string ConnectSpeed;  // "2400", or "LOCAL"
  std::string PortSpeed;     // locked port speed as the file states it
  int16_t ComPort = 0;
  int16_t NodeNumber = 0;
  int16_t LocalOnly = 0;        // 1 / 0: nobody on the line
  int16_t LocalDisplay = 0;     // mirror output on the local screen
  int16_t ErrorCorrecting = 0;  // 1 or -1 for true, as the reader stores it
  int16_t AnsiTerminal = 0;
  int16_t ColorGraphics = 0;

  std::string UserName;
  std::string FirstName;
  int32_t SecurityLevel = 0;
  int16_t TimesOn = 0;
  std::string LastCallDate;
  int32_t Uploads = 0;
  int32_t Downloads = 0;
  int16_t UserRecordNumber = 0;

  int16_t EntryTimeLeft = 0;  // minutes when the door was entered
  std::string LogonTime;      // "HH:MM"
  int16_t LogonMinute = 0;
  int16_t MinutesOnline = 0;
  int16_t TimeAllowed = 0;

  int16_t PrinterOn = 0;
  int16_t PageBell = 0;
  int16_t CallerAlarm = 0;
  std::string SysopNextFlag;  // "", " ", "N" or "X"

  std::string SysopFirst;
  std::string SysopLast;
  std::string SysopName;
};

}  // namespace rb
