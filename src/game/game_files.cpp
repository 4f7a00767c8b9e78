// StartupFiles and ClosingFiles with the byte layouts of the game's files.
#include "game/game_files.h"

#include "bulletin/top_ten.h"
#include "door/numbers.h"
#include "door/score_lock.h"
#include "game/item_reader.h"
#include "platform/clock.h"
#include "platform/dos_files.h"
#include "screen/day_number.h"

namespace rb {

namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr size_t kRecords = 10;
constexpr size_t kItemsPerRecord = 3;
constexpr size_t kConfigItems = 5;  // the fifth names the bulletin

ScoreRecord RecordFromItems(const std::vector<std::string>& items, size_t first) {
  return {items[first], ScoreItemValue(items[first + 1]), items[first + 2]};
}

}  // namespace

TenScores DefaultScoreList(const std::string& today) {
  TenScores list;
  list.fill({"NO NAME", 0, today});
  return list;
}

std::string FormatScoreFile(std::span<const ScoreRecord> records) {
  std::string out;
  for (const ScoreRecord& r : records) {
    out.append("\"").append(r.name).append("\",").append(DecimalText(r.score));
    out.append(",\"").append(r.date).append("\"").append(kCrLf);
  }
  return out;
}

TenScores ParseScoreFile(std::string_view bytes, int location) {
  const std::vector<std::string> items = ReadItems(bytes, kRecords * kItemsPerRecord, location);
  TenScores list;
  for (size_t i = 0; i < kRecords; ++i) list[i] = RecordFromItems(items, i * kItemsPerRecord);
  return list;
}

std::vector<ScoreRecord> ParseScoreRecordsUpTo(std::string_view bytes) {
  const std::vector<std::string> items = ReadItemsUpTo(bytes, kRecords * kItemsPerRecord);
  std::vector<ScoreRecord> records;
  for (size_t first = 0; first + kItemsPerRecord <= items.size(); first += kItemsPerRecord) {
    records.push_back(RecordFromItems(items, first));
  }
  return records;
}

std::string FormatTopTenSeed(std::string_view bulletinName, const TenScores& list) {
  std::string out(bulletinName);
  out += kCrLf;
  for (const ScoreRecord& r : list) out.append(PrintedNumber(r.score)).append(",").append(r.name).append(kCrLf);
  return out;
}

std::string FormatDayFile(std::string_view today) {
  return "\"" + std::string(today) + "\"" + std::string(kCrLf);
}

TenScores ClosingScoreList(const TenScores& fromTopTen, std::span<const ScoreRecord> previous,
                           std::string_view userName, const std::string& today) {
  TenScores out = fromTopTen;
  for (ScoreRecord& r : out) {
    r.date.clear();
    for (const ScoreRecord& old : previous) {
      if (old.name == r.name) r.date = old.date;  // the last match wins
    }
    if (r.name == userName) r.date = today;
  }
  return out;
}

void StartupFiles(Session& s) {
  // Another node may be in its closing steps: reading the score file while
  // it rewrites the list would seed the top-ten file from a list about to
  // change.
  ScoreLock lock(s);
  // A node killed while it rewrote the shared files left its temporaries
  // behind; every writer of those files holds this lock, so none is in use.
  RemoveStaleTemporaries(TrimBlanks(s.program.ProgramStem));
  const LocalTime now = s.platform.clock.Now();
  const std::string today = DateText(now);
  GameState& g = s.game;

  if (!DosFileExists(kDayFileName)) {
    ReplaceDosFile(kDayFileName, FormatDayFile(today), loc::kDayFile);
    g.LastDayDate.clear();
  } else {
    g.LastDayDate = ReadItems(ReadDosFile(kDayFileName, loc::kDayFile), 1, loc::kDayFile)[0];
  }

  if (g.LastDayDate != today && IsMonday(now.month, now.day, now.year)) {
    ReplaceDosFile(kScoreFileName, FormatScoreFile(DefaultScoreList(today)), loc::kWeeklyReset);
  }

  if (DosFileExists(kGameConfigName)) {
    const std::string cfg = ReadDosFile(kGameConfigName, loc::kGameConfig);
    g.BulletinName = ReadItems(cfg, kConfigItems, loc::kGameConfig)[kConfigItems - 1];
  }
  RemoveBulletinTemporaries(s);

  if (!DosFileExists(kScoreFileName)) {
    g.ScoreList = DefaultScoreList(today);
    ReplaceDosFile(kScoreFileName, FormatScoreFile(g.ScoreList), loc::kScoreFile);
  } else {
    g.ScoreList = ParseScoreFile(ReadDosFile(kScoreFileName, loc::kScoreFile), loc::kScoreFile);
  }

  ReplaceDosFile(TopTenDataName(s.program), FormatTopTenSeed(g.BulletinName, g.ScoreList),
                 loc::kTopTenSeed);
}

void ClosingFiles(Session& s) {
  // Eight nodes may close at the same moment. Each one rebuilds the score
  // file from the top-ten list, which already holds every node's score, but
  // the dates travel only through the score file: carried from the copy
  // this run read at start-up, they would be those of before the others
  // closed, and each node would wipe the date the previous one had just
  // stamped for its caller (who could then play twice in a day). So the
  // dates come from the score file read again here, under the lock that
  // also keeps the other nodes out until this one has written it.
  ScoreLock lock(s);
  const std::string today = DateText(s.platform.clock.Now());
  GameState& g = s.game;
  // Another node starting while this caller looked at the list has seeded
  // the top-ten file again from the score file, which does not yet hold
  // this caller's score. Posting the same score again (nothing moves when
  // it is still there) keeps it from being lost.
  if (g.PostedScore) PostScoreLocked(s, *g.PostedScore);

  const std::string bul = ReadDosFile(TopTenDataName(s.program), loc::kClosingTopTen);
  const std::vector<std::string> items = ReadItems(bul, 1 + 2 * kRecords, loc::kClosingTopTen);
  g.BulletinName = items[0];
  TenScores newList;
  for (size_t i = 0; i < kRecords; ++i) {
    newList[i].score = ScoreItemValue(items[1 + 2 * i]);
    newList[i].name = items[2 + 2 * i];
  }

  // A score file deleted meanwhile stays deleted: the next start creates
  // the default one.
  if (DosFileExists(kScoreFileName)) {
    const std::vector<ScoreRecord> previous =
        ParseScoreRecordsUpTo(ReadDosFile(kScoreFileName, loc::kClosingScoreRead));
    const TenScores written = ClosingScoreList(newList, previous, s.caller.UserName, today);
    ReplaceDosFile(kScoreFileName, FormatScoreFile(written), loc::kClosingScoreWrite);
  }

  ReplaceDosFile(kDayFileName, FormatDayFile(today), loc::kClosingDayFile);
}

}  // namespace rb
