// Shared by the text drop-file tests: a drop-file job on a fake clock,
// run inside a fresh temporary folder (the drop file is a relative name
// there), and small helpers to build files line by line.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "dropfile/drop_file_job.h"
#include "platform/clock.h"
#include "support/in_temp_folder.h"

namespace rb::droptext {


// Friday 15 March 2024, 14:30:00.
inline LocalTime TestNow() { return LocalTime{2024, 3, 15, 14, 30, 0, 0}; }

inline std::string Crlf(const std::vector<std::string>& lines, const std::string& end = "\r\n") {
  std::string out;
  for (const auto& l : lines) out += l + end;
  return out;
}

// `lines` with some lines (1-based) replaced: what a writer gives back.
inline std::vector<std::string> WithLines(std::vector<std::string> lines,
                                          std::initializer_list<std::pair<size_t, std::string>> edits) {
  for (const auto& [n, text] : edits) lines.at(n - 1) = text;
  return lines;
}

// Splits on "\r\n" only, so a stray LF or CR shows up in a comparison.
inline std::vector<std::string> SplitCrlf(const std::string& bytes, const std::string& end = "\r\n") {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t e = bytes.find(end, start);
    if (e == std::string::npos) {
      out.push_back(bytes.substr(start) + "<no line end>");
      break;
    }
    out.push_back(bytes.substr(start, e - start));
    start = e + end.size();
  }
  return out;
}

inline void ExpectSameLines(const std::vector<std::string>& want, const std::vector<std::string>& got) {
  EXPECT_EQ(want.size(), got.size()) << "number of lines";
  for (size_t i = 0; i < want.size() && i < got.size(); ++i) {
    EXPECT_EQ(want[i], got[i]) << "line " << i + 1;
  }
}

class TextDropFileTest : public ::testing::Test {
 protected:
  TextDropFileTest() : clock_(TestNow()), s{caller_, held_, clock_} {}

  void SetUp() override { folder_.emplace(); }
  void TearDown() override { folder_.reset(); }

  void WriteFile(const std::string& name, const std::string& bytes) {
    InTempFolder::Write(name, bytes);
  }
  std::string ReadFile(const std::string& name) { return InTempFolder::Read(name); }
  bool Exists(const std::string& name) { return std::filesystem::exists(name); }

  FakeClock clock_;
  CallerRecord caller_;
  DropFileHeld held_;
  DropFileJob s;

 private:
  std::optional<InTempFolder> folder_;
};

// What start-up does between reading and writing: a first name from the
// full name, and the local flag from the speed.
inline void CompleteLikeStartup(CallerRecord& c) {
  if (c.FirstName.empty()) {
    size_t b = c.UserName.find(' ');
    if (b != std::string::npos) c.FirstName = c.UserName.substr(0, b);
  }
  c.LocalOnly = c.ConnectSpeed == "LOCAL";
}

}  // namespace rb::droptext
