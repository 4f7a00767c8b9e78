// StartupFiles and RecordAndClose with the byte layouts of the game's files.
#include "game/game_files.h"

#include <optional>
#include <utility>

#include "base/caller_names.h"
#include "base/errors.h"
#include "base/numbers.h"
#include "bulletin/top_ten.h"
#include "door/score_lock.h"
#include "game/item_reader.h"
#include "platform/clock.h"
#include "platform/dos_files.h"
#include "screen/day_number.h"

namespace rb {

namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr size_t kRecords = 10;
constexpr size_t kConfigItems = 5;  // the fifth names the bulletin

// One item of a score line, from text that holds no separator: blanks
// before it are skipped; a quoted item is what stands between its opening
// quote and the last quote, so quotes inside a name stay part of it; an
// opening quote never closed leaves no item.
std::optional<std::string> FieldItem(std::string_view field) {
  const size_t start = field.find_first_not_of(' ');
  if (start == std::string_view::npos) return std::string();
  field = field.substr(start);
  if (field.front() != '"') return std::string(field);
  const size_t close = field.rfind('"');
  if (close == 0) return std::nullopt;
  return std::string(field.substr(1, close - 1));
}

// A ratbon.dat line read from its end: date, score, and the name before
// them whatever commas or quotes it holds. Nothing when the line is no
// record.
std::optional<ScoreRecord> RecordFromLine(std::string_view line) {
  const size_t dateComma = line.rfind(',');
  if (dateComma == std::string_view::npos || dateComma == 0) return std::nullopt;
  const size_t scoreComma = line.rfind(',', dateComma - 1);
  if (scoreComma == std::string_view::npos) return std::nullopt;
  std::optional<std::string> name = FieldItem(line.substr(0, scoreComma));
  std::optional<std::string> date = FieldItem(line.substr(dateComma + 1));
  if (!name || !date) return std::nullopt;
  const int32_t score = ScoreItemValue(line.substr(scoreComma + 1, dateComma - scoreComma - 1));
  return ScoreRecord{std::move(*name), score, std::move(*date)};
}

std::vector<ScoreRecord> RecordsFrom(std::string_view bytes) {
  std::vector<ScoreRecord> records;
  for (const std::string& line : SplitTextLines(bytes)) {
    if (records.size() == kRecords) break;
    if (std::optional<ScoreRecord> r = RecordFromLine(line)) records.push_back(std::move(*r));
  }
  return records;
}

bool AllDigits(std::string_view text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// "MM-DD-YYYY" as a number that orders dates; nothing for a text that is
// no date.
std::optional<int> DateKey(std::string_view date) {
  if (date.size() != 10 || date[2] != '-' || date[5] != '-') return std::nullopt;
  const std::string_view mm = date.substr(0, 2), dd = date.substr(3, 2), yyyy = date.substr(6);
  if (!AllDigits(mm) || !AllDigits(dd) || !AllDigits(yyyy)) return std::nullopt;
  return std::stoi(std::string(yyyy)) * 10000 + std::stoi(std::string(mm)) * 100 +
         std::stoi(std::string(dd));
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
  std::vector<ScoreRecord> records = RecordsFrom(bytes);
  if (records.size() < kRecords) throw RunError(fail::kInputPastEnd, location);
  TenScores list;
  for (size_t i = 0; i < kRecords; ++i) list[i] = std::move(records[i]);
  return list;
}

std::vector<ScoreRecord> ParseScoreRecordsUpTo(std::string_view bytes) {
  return RecordsFrom(bytes);
}

std::string FormatTopTenSeed(std::string_view bulletinName, const TenScores& list) {
  std::string out(bulletinName);
  out += kCrLf;
  for (const ScoreRecord& r : list)
    out.append(PrintedNumber(r.score)).append(",").append(r.name).append(kCrLf);
  return out;
}

std::string FormatDayFile(std::string_view today) {
  return "\"" + std::string(today) + "\"" + std::string(kCrLf);
}

TenScores ClosingScoreList(const TenScores& fromTopTen, std::span<const ScoreRecord> previous,
                           std::string_view userName, const std::string& runDate) {
  TenScores out = fromTopTen;
  for (ScoreRecord& r : out) {
    r.date.clear();
    for (const ScoreRecord& old : previous) {
      if (old.name == r.name) r.date = old.date;  // the last match wins
    }
    if (SameCaller(r.name, userName)) r.date = runDate;
  }
  return out;
}

std::string ClosingDayStamp(std::string_view stored, const std::string& runDate,
                            const std::string& today) {
  const std::optional<int> storedKey = DateKey(stored);
  const std::optional<int> runKey = DateKey(runDate);
  const std::optional<int> todayKey = DateKey(today);
  if (storedKey && runKey && todayKey && *storedKey > *runKey && *storedKey <= *todayKey) {
    return std::string(stored);
  }
  return runDate;
}

void StartupFiles(GameSession& s) {
  // Another node may be in its closing steps: reading the score file while
  // it rewrites the list would seed the top-ten file from a list about to
  // change.
  ScoreLock lock(s, s.game.Account);
  // A node killed while it rewrote the shared files left its temporaries
  // behind; every writer of those files holds this lock, so none is in use.
  RemoveStaleTemporaries(TrimBlanks(s.program.ProgramStem));
  const LocalTime now = s.platform.clock.Now();
  GameState& g = s.game;
  g.RunDate = DateText(now);
  const std::string& today = g.RunDate;

  if (const std::optional<std::string> day = ReadDosFileIfPresent(kDayFileName, loc::kDayFile)) {
    g.LastDayDate = ReadItems(*day, 1, loc::kDayFile)[0];
  } else {
    ReplaceDosFile(kDayFileName, FormatDayFile(today), loc::kDayFile);
    g.LastDayDate.clear();
  }

  if (g.LastDayDate != today && IsMonday(now.month, now.day, now.year)) {
    ReplaceDosFile(kScoreFileName, FormatScoreFile(DefaultScoreList(today)), loc::kWeeklyReset);
  }

  if (const std::optional<std::string> cfg =
          ReadDosFileIfPresent(kGameConfigName, loc::kGameConfig)) {
    g.BulletinName = ReadItems(*cfg, kConfigItems, loc::kGameConfig)[kConfigItems - 1];
  }
  RemoveBulletinTemporaries(s.program, s.game.BulletinName);

  if (const std::optional<std::string> scores =
          ReadDosFileIfPresent(kScoreFileName, loc::kScoreFile)) {
    g.ScoreList = ParseScoreFile(*scores, loc::kScoreFile);
  } else {
    g.ScoreList = DefaultScoreList(today);
    ReplaceDosFile(kScoreFileName, FormatScoreFile(g.ScoreList), loc::kScoreFile);
  }

  ReplaceDosFile(TopTenDataName(s.program), FormatTopTenSeed(g.BulletinName, g.ScoreList),
                 loc::kTopTenSeed);
}

void RecordAndClose(GameSession& s, int32_t account) {
  // The posting and the files that make it last are written in one hold of
  // the lock: a caller who hangs up while the top ten is shown afterwards
  // has been recorded whole, and a node starting meanwhile seeds its list
  // from a score file that already holds the score.
  //
  // Eight nodes may close at the same moment. Each one rebuilds the score
  // file from the top-ten list, which already holds every node's score, but
  // the dates travel only through the score file: carried from the copy
  // this run read at start-up, they would be those of before the others
  // closed, and each node would wipe the date the previous one had just
  // stamped for its caller (who could then play twice in a day). So the
  // dates come from the score file read again here, under the lock that
  // also keeps the other nodes out until this one has written it.
  ScoreLock lock(s, account);
  GameState& g = s.game;
  const std::string today = DateText(s.platform.clock.Now());
  // A run that started before midnight belongs to the day it started on.
  const std::string runDate = g.RunDate.empty() ? today : g.RunDate;

  // Every file of the close is replaced together when all have been
  // written: a full disk part-way records nothing rather than a part.
  DosFileBatch files;
  const TopTen posted = PostScoreLocked(TopTenFilesOf(s), s.caller.UserName, account, files);
  g.BulletinName = posted.bulletinPath;
  TenScores newList;
  for (size_t i = 0; i < kRecords; ++i) {
    newList[i].score = posted.entries[i].score;
    newList[i].name = posted.entries[i].name;
  }

  // A score file deleted meanwhile stays deleted: the next start creates
  // the default one.
  if (const std::optional<std::string> bytes =
          ReadDosFileIfPresent(kScoreFileName, loc::kClosingScoreRead)) {
    const std::vector<ScoreRecord> previous = ParseScoreRecordsUpTo(*bytes);
    const TenScores written = ClosingScoreList(newList, previous, s.caller.UserName, runDate);
    files.Add(kScoreFileName, FormatScoreFile(written), loc::kClosingScoreWrite);
  }

  std::string stored;
  if (const std::optional<std::string> day =
          ReadDosFileIfPresent(kDayFileName, loc::kClosingDayFile)) {
    const std::vector<std::string> items = ReadItemsUpTo(*day, 1);
    if (!items.empty()) stored = items[0];
  }
  files.Add(kDayFileName, FormatDayFile(ClosingDayStamp(stored, runDate, today)),
            loc::kClosingDayFile);
  files.Commit();
}

}  // namespace rb
