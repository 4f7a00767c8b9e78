// How the PCBoard readers and writers fail: missing and truncated files end
// the run with the failure number and the location of the step, and a
// security level the user file cannot hold stops the write-back before any
// file is touched.
#include <gtest/gtest.h>

#include <map>
#include <ostream>

#include "base/errors.h"
#include "dropfile/drop_file_job.h"
#include "dropfile/pcboard.h"
#include "pcboard_fixture.h"

namespace rb::pcbtest {
namespace {

using Files = std::map<std::string, std::string>;

// Every file both readers need, each good.
Files GoodFiles() {
  return {{"PCBOARD.SYS", RemotePcBoardSys().bytes},
          {"PCBOARD.DAT", PcBoardDat("USERS.DAT")},
          {"USERS.DAT", UserFile(CallerUserRecord().bytes)},
          {"USERS.SYS", UsersSysImage(1500, 285).bytes}};
}

// Starting from the good set and dropping one file leaves exactly one thing for the reader to trip
// over.
Files Without(const std::string& name) {
  Files f = GoodFiles();
  f.erase(name);
  return f;
}

// Replaces one file's bytes in the good set, so a case differs from a good run in that file alone.
Files With(const std::string& name, const std::string& bytes) {
  Files f = GoodFiles();
  f[name] = bytes;
  return f;
}

// number and location are what the thrown RunError must carry: the failure number, and the step
// that met it.
struct FailCase {
  const char* name;
  Files files;
  const char* dropFile;  // PCBOARD.SYS: type 1, USERS.SYS: type 2
  int number;
  int location;
};

// Failures name the case, not its bytes.
void PrintTo(const FailCase& k, std::ostream* os) { *os << k.name; }

// Missing files end with 53 and short ones with 62, while record numbers of 0 or -2 end with 63.
// The location names the step: the PCBOARD.SYS reader uses 50, 60 and 70 for PCBOARD.SYS,
// PCBOARD.DAT and the user file, and the USERS.SYS reader uses 80, 60, 100 and 110. For example,
// 127 bytes is one under the 128-byte record, record 4 would start at byte 1200 of a 1200-byte
// user file, and 799 bytes ends one byte inside record 2 (bytes 400 to 799).
const FailCase kFailCases[] = {
    {"SysMissing", Without("PCBOARD.SYS"), "PCBOARD.SYS", 53, 50},
    {"SysShorterThanRecord", With("PCBOARD.SYS", RemotePcBoardSys().bytes.substr(0, 127)),
     "PCBOARD.SYS", 62, 50},
    {"DatMissing", Without("PCBOARD.DAT"), "PCBOARD.SYS", 53, 60},
    {"DatShort", With("PCBOARD.DAT", PcBoardDat("USERS.DAT", 118)), "PCBOARD.SYS", 62, 60},
    {"UserFileMissing", Without("USERS.DAT"), "PCBOARD.SYS", 53, 70},
    {"RecordNumberZero", With("PCBOARD.SYS", RemotePcBoardSys().Int16(23, 0).bytes),
     "PCBOARD.SYS", 63, 70},
    {"RecordNumberNegative", With("PCBOARD.SYS", RemotePcBoardSys().Int16(23, -2).bytes),
     "PCBOARD.SYS", 63, 70},
    {"RecordPastEndOfUserFile", With("PCBOARD.SYS", RemotePcBoardSys().Int16(23, 4).bytes),
     "PCBOARD.SYS", 62, 70},
    {"UserFileEndsInsideRecord",
     With("USERS.DAT", UserFile(CallerUserRecord().bytes).substr(0, 799)), "PCBOARD.SYS", 62, 70},
    {"UsersSysPcBoardSysMissing", Without("PCBOARD.SYS"), "USERS.SYS", 53, 80},
    {"UsersSysDatShort", With("PCBOARD.DAT", PcBoardDat("USERS.DAT", 3)), "USERS.SYS", 62, 60},
    {"UsersSysUserFileShort", With("USERS.DAT", std::string(500, 'x')), "USERS.SYS", 62, 100},
    {"UsersSysMissing", Without("USERS.SYS"), "USERS.SYS", 53, 110},
    {"UsersSysShorterThanShortLayout", With("USERS.SYS", UsersSysImage(1000, 257).bytes),
     "USERS.SYS", 62, 110},
    {"UsersSysLongVersionShorterThanShortLayout",
     With("USERS.SYS", UsersSysImage(1500, 257).bytes), "USERS.SYS", 62, 110},
};

class PcBoardReadFailure : public PcBoardFilesTest,
                           public ::testing::WithParamInterface<FailCase> {};

TEST_P(PcBoardReadFailure, EndsWithNumberAndLocation) {
  const FailCase& k = GetParam();
  for (const auto& [name, bytes] : k.files) WriteFile(name, bytes);
  s.caller.DropFilePath = k.dropFile;
  try {
    // The drop file's name chooses the reader, matching the type noted on FailCase.
    if (std::string(k.dropFile) == "PCBOARD.SYS") {
      ReadPcBoardSys(s);
    } else {
      ReadUsersSys(s);
    }
    // Only reached when the reader returned instead of throwing.
    ADD_FAILURE() << "the reader went on";
  } catch (const RunError& e) {
    EXPECT_EQ(e.number(), k.number);
    EXPECT_EQ(e.location(), k.location);
  }
}

// Each test is named after its case's name field.
INSTANTIATE_TEST_SUITE_P(Cases, PcBoardReadFailure, ::testing::ValuesIn(kFailCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct LevelCase {
  const char* dropFile;
  int32_t level;
  int location;
};

class PcBoardSecurityLevelOutOfByte : public PcBoardFilesTest,
                                      public ::testing::WithParamInterface<LevelCase> {};

// The reader runs first so that the writer has something held, and only then is the level set
// outside what a byte holds.
TEST_P(PcBoardSecurityLevelOutOfByte, FailsBeforeAnyFileIsWritten) {
  const LevelCase& k = GetParam();
  const Files files = GoodFiles();
  for (const auto& [name, bytes] : files) WriteFile(name, bytes);
  s.caller.DropFilePath = k.dropFile;
  bool pcboardSys = std::string(k.dropFile) == "PCBOARD.SYS";
  pcboardSys ? ReadPcBoardSys(s) : ReadUsersSys(s);
  s.caller.SecurityLevel = k.level;
  s.times.TimeLeft = 10;
  try {
    // Both writers are expected to fail with number 5, and the location tells them apart.
    pcboardSys ? WritePcBoardSys(s) : WriteUsersSys(s);
    ADD_FAILURE() << "the writer went on";
  } catch (const RunError& e) {
    EXPECT_EQ(e.number(), 5);
    EXPECT_EQ(e.location(), k.location);
  }
  // Every file must come back byte for byte as it was written, so the level check has to come
  // before any write.
  for (const auto& [name, bytes] : files) EXPECT_TRUE(SameBytes(bytes, ReadFile(name))) << name;
}

// 256 and -1 lie just outside 0 to 255.
INSTANTIATE_TEST_SUITE_P(Levels, PcBoardSecurityLevelOutOfByte,
                         ::testing::Values(LevelCase{"PCBOARD.SYS", 256, 9920},
                                           LevelCase{"PCBOARD.SYS", -1, 9920},
                                           LevelCase{"USERS.SYS", 256, 9923}));

using PcBoardWriteBack = PcBoardFilesTest;

TEST_F(PcBoardWriteBack, HighestByteLevelIsWritten) {
  for (const auto& [name, bytes] : GoodFiles()) WriteFile(name, bytes);
  s.caller.DropFilePath = "PCBOARD.SYS";
  ReadPcBoardSys(s);
  s.caller.SecurityLevel = 255;
  WritePcBoardSys(s);
  // Record 2 starts at byte 400 and its security level is the byte at 107, so 255 is stored as it
  // is.
  EXPECT_EQ(static_cast<uint8_t>(ReadFile("USERS.DAT")[400 + 107]), 255);
}

TEST_F(PcBoardWriteBack, UserFileGoneAtWriteBackFails) {
  for (const auto& [name, bytes] : GoodFiles()) WriteFile(name, bytes);
  s.caller.DropFilePath = "PCBOARD.SYS";
  ReadPcBoardSys(s);
  // The user file disappears between the read and the write-back.
  std::filesystem::remove("USERS.DAT");
  try {
    WritePcBoardSys(s);
    ADD_FAILURE() << "the writer went on";
  } catch (const RunError& e) {
    EXPECT_EQ(e.number(), 53);
    EXPECT_EQ(e.location(), 9920);
  }
  // The failing writer does not create the file again.
  EXPECT_FALSE(std::filesystem::exists("USERS.DAT"));
}

}  // namespace
}  // namespace rb::pcbtest
