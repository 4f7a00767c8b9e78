// The caller record: who is calling and how, as the drop file told it
// (or start-up set it for a local run). Every layer from the drop files up
// reads it; the readers fill it and the writers give it back.
#pragma once
#include <cstdint>
#include <string>

namespace rb {

// Who is calling and how. The flags are held as bool; the drop-file
// formats and the screens convert them where they need -1 / 0 or Y / N.
struct CallerRecord {
  int16_t DropFileType = 0;  // 1 PCBOARD.SYS ... 11 DOOR32.SYS, 0 none
  std::string DropFilePath;  // upper case, placeholders expanded
  std::string ConnectSpeed;  // "2400", or "LOCAL"
  std::string PortSpeed;     // locked port speed as the file states it
  int16_t ComPort = 0;
  int16_t NodeNumber = 0;
  bool LocalOnly = false;     // nobody on the line
  bool LocalDisplay = false;  // mirror output on the local screen
  bool ErrorCorrecting = false;
  bool AnsiTerminal = false;
  bool ColorGraphics = false;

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

  bool PrinterOn = false;
  bool PageBell = false;
  bool CallerAlarm = false;
  std::string SysopNextFlag;  // "", " ", "N" or "X"

  std::string SysopFirst;
  std::string SysopLast;
  std::string SysopName;
};

}  // namespace rb
