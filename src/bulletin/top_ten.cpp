// ReadTopTen, PostScore, WriteBulletins and ListedScore: the top-ten list's
// file edges around the pure rules of top_ten_data and bulletin_format.
#include "bulletin/top_ten.h"

#include <utility>
#include <vector>

#include "base/errors.h"
#include "base/numbers.h"
#include "bulletin/bulletin_format.h"
#include "door/score_lock.h"
#include "platform/clock.h"
#include "platform/dos_files.h"

namespace rb {

namespace {
// A data file this short cannot hold even its first line and ten entries;
// it is what a crash on an old system or a hand edit leaves behind.
constexpr size_t kDamagedBelow = 10;
}  // namespace

std::string TopTenDataName(const ProgramIdentity& program) {
  return TrimBlanks(program.ProgramStem) + ".BUL";
}

void ReadTopTen(ProgramIdentity& program, TopTen& list) {
  const std::string name = TopTenDataName(program);
  std::string bytes;
  bool present = false;
  if (std::optional<std::string> held = ReadDosFileIfPresent(name, loc::kTopTenRead)) {
    bytes = std::move(*held);
    present = true;
    if (bytes.size() < kDamagedBelow) {
      DeleteDosFile(name);
      present = false;
    }
  }
  if (!present) {
    bytes = NewTopTenData(program.ProgramStem);
    ReplaceDosFile(name, bytes, loc::kTopTenCreate);
  }
  list = ParseTopTenData(bytes, loc::kTopTenRead);
  // Without ratbon.cfg start-up seeds the list with an empty first line;
  // the bulletins then go where a new data file would send them rather
  // than failing every caller's closing steps.
  if (TrimBlanks(list.bulletinPath).empty()) list.bulletinPath = NewBulletinName(program);
  program.BulletinPath = list.bulletinPath;
}

void PostScore(Session& s, int32_t score) {
  // Another node may be posting at this very moment: without the lock both
  // would read the same list and the later write would drop the other
  // caller's score.
  ScoreLock lock(s, score);
  DosFileBatch batch;
  PostScoreLocked(TopTenFilesOf(s), s.caller.UserName, score, batch);
  batch.Commit();
}

TopTen PostScoreLocked(const TopTenFiles& files, std::string_view userName, int32_t score,
                       DosFileBatch& batch) {
  TopTen list;
  ReadTopTen(files.program, list);
  PostToList(list, userName, score);
  AddBulletins(files, list, batch);
  return list;
}

void RemoveBulletinTemporaries(const ProgramIdentity& program, const std::string& bulletinName) {
  // The data file may still name the bulletin of before the sysop changed
  // the configuration; the last writes went there.
  std::vector<std::string> named = {bulletinName};
  try {
    const std::string name = TopTenDataName(program);
    if (const std::optional<std::string> bytes = ReadDosFileIfPresent(name, loc::kTopTenRead)) {
      const std::vector<std::string> lines = SplitTextLines(*bytes);
      // Usually the same name, which needs looking for only once.
      if (!lines.empty() &&
          UpperCase(TrimBlanks(lines[0])) != UpperCase(TrimBlanks(bulletinName))) {
        named.push_back(lines[0]);
      }
    }
  } catch (const RunError&) {
    // A data file that cannot be read names nothing.
  }
  for (const std::string& path : named) {
    if (TrimBlanks(path).empty()) continue;
    RemoveStaleTemporariesOf(TrimBlanks(path), false);
    // Named as AddBulletins names it: from the trimmed plain name.
    RemoveStaleTemporariesOf(AnsiBulletinName(TrimBlanks(path)), false);
  }
}

std::string NewBulletinName(const ProgramIdentity& program) {
  return TrimBlanks(program.ProgramStem) + ".BLT";
}

void WriteBulletins(const TopTenFiles& files, const TopTen& list) {
  DosFileBatch batch;
  AddBulletins(files, list, batch);
  batch.Commit();
}

void AddBulletins(const TopTenFiles& files, const TopTen& list, DosFileBatch& batch) {
  const LocalTime now = files.clock.Now();
  const BulletinStamp stamp{DateText(now), TimeText(now).substr(0, 5)};
  // DOS ignored blanks around a file name; on Linux they would become part
  // of it.
  const std::string plainName = TrimBlanks(list.bulletinPath);
  if (plainName.empty()) throw RunError(fail::kBadFileName, loc::kPlainBulletinWrite);
  const std::string ansiName = AnsiBulletinName(plainName);
  const std::string& title = files.program.ProgramTitle;
  batch.Add(plainName, FormatPlainBulletin(list, title, stamp), loc::kPlainBulletinWrite);
  batch.Add(TopTenDataName(files.program), FormatTopTenData(list), loc::kTopTenWrite);
  batch.Add(ansiName, FormatAnsiBulletin(list, title, stamp), loc::kAnsiBulletinWrite);
}

std::optional<int32_t> ListedScore(const ProgramIdentity& program, std::string_view userName) {
  const std::string name = TopTenDataName(program);
  const std::optional<std::string> held = ReadDosFileIfPresent(name, loc::kTopTenRead);
  if (!held) return std::nullopt;
  const std::string& bytes = *held;
  TopTen list;
  if (bytes.size() < kDamagedBelow || !TryParseTopTenData(bytes, list)) return std::nullopt;
  std::optional<size_t> found = FindEntry(list, userName);
  if (!found) return std::nullopt;
  return list.entries[*found].score;
}

}  // namespace rb
