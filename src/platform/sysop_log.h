// Where the door tells a sysop who was not watching what went wrong: one
// line per failure, kept where a sysop looks (the system log, the door's
// standard error). The error log file and the local screens are the
// door's own business; this is in addition to them.
#pragma once
#include <string>
#include <vector>

namespace rb {

class SysopLog {
 public:
  virtual ~SysopLog() = default;
  // `node` names the node ("node 2"); `message` says what failed, with
  // which file and why ("cannot read /srv/bbs/node2/DOOR.SYS: No such file
  // or directory (error 53 at 30)").
  virtual void Report(const std::string& node, const std::string& message) = 0;
};

// Tests: the lines as standard error would show them.
class RecordingSysopLog : public SysopLog {
 public:
  void Report(const std::string& node, const std::string& message) override {
    lines.push_back("ratbon[" + node + "]: " + message);
  }
  std::vector<std::string> lines;
};

}  // namespace rb
