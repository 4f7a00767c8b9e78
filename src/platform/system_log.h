// The real SysopLog: each report goes to the system log at once (ident
// "ratbon", so journalctl -t ratbon or grep ratbon /var/log/syslog finds
// it) and, once the door has given its terminals back, to standard error,
// unless standard error is the caller's line.
#pragma once
#include <string>
#include <vector>

#include "platform/sysop_log.h"

namespace rb {

class SystemLog : public SysopLog {
 public:
  ~SystemLog() override;
  void Report(const std::string& node, const std::string& message) override;
  // Writes the lines reported so far to standard error, one each, unless
  // `callerFds` (the descriptors of the caller's line) share their file
  // with it. Call it after the terminals are restored.
  void FlushToStderr(const std::vector<int>& callerFds);

 private:
  bool opened_ = false;
  std::vector<std::string> pending_;
};

// True when standard error is the caller's line: the same file as one of
// `callerFds`, or the same terminal device. Also true when there is no
// standard error to write to.
bool StderrIsCallersLine(const std::vector<int>& callerFds);

}  // namespace rb
