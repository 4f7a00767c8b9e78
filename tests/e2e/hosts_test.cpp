// The door started the way each host in the README's recipes starts it:
// on a pseudo-terminal, a Unix socket relay, or a TCP socket with telnet
// (named in DOOR32.SYS, or as standard input/output from socat), with the
// drop file that host writes where it writes it. Each row plays two turns,
// quits, and checks what comes back: the caller on the top-ten list under
// the name the host gave, DOOR.SYS with the minutes left, DOOR32.SYS as
// the host wrote it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/harness.h"

namespace rb::e2e {
namespace {

using namespace std::chrono_literals;

enum class Line { Pty, UnixSocket, Door32Socket, TcpStdio };

struct HostRow {
  const char* name;
  Line line;
  const char* dropPath;  // where the host writes it, inside the test folder
  std::string drop;
  bool fd;              // /FD on the command line
  const char* listed;   // the caller on the top-ten list
  bool writtenBack;     // DOOR.SYS comes back with the minutes left
};

void PrintTo(const HostRow& r, std::ostream* os) { *os << r.name; }

constexpr int kSocketFd = 7;

std::string Lines(const std::vector<std::string>& lines, const std::string& end) {
  std::string out;
  for (const auto& l : lines) out += l + end;
  return out;
}

std::string Door32(const std::string& comm, const std::string& handle, const std::string& host,
                   const std::string& realName, const std::string& alias, const std::string& end) {
  return Lines({comm, handle, "115200", host, "12", realName, alias, "50", "45", "1", "1"}, end);
}

const HostRow kHosts[] = {
    {"Synchronet", Line::UnixSocket, "node1/DOOR.SYS", DoorSys52("Ann Bell"), true, "Ann Bell",
     true},
    {"Mystic", Line::Door32Socket, "temp1/door32.sys",
     Door32("2", std::to_string(kSocketFd), "Mystic BBS 1.12", "Ann Bell", "Dice Queen", "\r\n"),
     false, "Dice Queen", false},
    {"Enigma", Line::Pty, "drop/node1/DOOR.SYS", DoorSys52("Ann Bell"), true, "Ann Bell", true},
    {"Talisman", Line::Pty, "temp/node1/door32.sys",
     Door32("2", "12", "Talisman 0.50", "Ann Bell", "Dice Queen", "\n"), true, "Dice Queen",
     false},
    {"Wwiv", Line::Pty, "temp1/DOOR.SYS", DoorSys52("Ann Bell"), true, "Ann Bell", true},
    {"SocatTelnet", Line::TcpStdio, "DOOR32.SYS",
     Door32("2", "0", "socat", "Guest", "Guest", "\n"), true, "Guest", false},
};

class Hosts : public ::testing::TestWithParam<HostRow> {};

TEST_P(Hosts, StartPlayQuitAndWriteBack) {
  const HostRow& h = GetParam();
  TempFolder f;
  const std::string drop = f.File(h.dropPath);
  std::filesystem::create_directories(std::filesystem::path(drop).parent_path());
  f.Write(h.dropPath, h.drop);
  f.Write("node1.cfg", DoorConfig(drop));
  std::filesystem::copy_file(SourceDir() + "/demo/ratbon.cfg", f.File("ratbon.cfg"));

  DoorOptions o;
  o.args = {f.File("node1.cfg")};
  if (h.fd) o.args.push_back("/FD");
  o.folder = f.path();
  if (h.line == Line::UnixSocket) o.socketBuffer = 1 << 16;
  if (h.line == Line::Door32Socket || h.line == Line::TcpStdio) {
    o.tcp = true;
    o.telnetClient = true;
    if (h.line == Line::Door32Socket) o.lineFd = kSocketFd;
  }
  ASSERT_TRUE(SetFakeTime(o, "2026-12-15 10:00:00")) << "libfaketime is not installed";
  DoorRun run(o);

  ASSERT_TRUE(run.WaitFor("Choose One:")) << run.Received();
  run.Mark();
  run.Send("b");
  for (int turn = 1; turn <= 2; ++turn) {
    ASSERT_TRUE(run.WaitFor("Amount of bet: $")) << "turn " << turn << "\n" << run.ScreenText();
    run.Mark();
    run.Send("10\r");
    ASSERT_TRUE(run.WaitFor("To Continue")) << "turn " << turn << "\n" << run.ScreenText();
    run.Mark();
    run.Send(" ");
  }
  ASSERT_TRUE(run.WaitFor("Amount of bet: $")) << run.ScreenText();
  run.Mark();
  run.Send("q\r");
  ASSERT_TRUE(run.WaitFor(") to Continue")) << run.ScreenText();
  run.Mark();
  run.Send("\r");
  EXPECT_TRUE(run.WaitFor("Thank you for using")) << run.ScreenText();
  EXPECT_EQ(run.WaitExit(), 0);

  std::string scores;
  for (const auto& e : std::filesystem::directory_iterator(f.path())) {
    const std::string name = e.path().filename().string();
    if (name == "ratbon.dat" || name == "RATBON.DAT") scores = f.Read(name);
  }
  EXPECT_NE(scores.find(std::string("\"") + h.listed + "\","), std::string::npos) << scores;
  if (h.writtenBack) {
    const std::vector<std::string> lines = SplitLines(f.Read(h.dropPath));
    ASSERT_EQ(lines.size(), 52u);
    EXPECT_TRUE(lines[18] == "60" || lines[18] == "59") << lines[18];
  } else {
    EXPECT_EQ(f.Read(h.dropPath), h.drop);
  }
}

INSTANTIATE_TEST_SUITE_P(Recipes, Hosts, ::testing::ValuesIn(kHosts),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rb::e2e
