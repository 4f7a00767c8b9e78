// The game's own data files in the game folder: the day file ratbon.day
// (date of the last closing steps), ratbon.cfg (item 5 names the bulletin),
// the score file ratbon.dat (ten "name",score,"date" records) and the seed
// of the top-ten data file that start-up writes from the score list.
// StartupFiles is the start of a run, RecordAndClose the end; the pure
// helpers in between build and read the files' bytes.
//
// Location numbers, as the error log shows them (10x: start-up, 14x: the
// closing steps):
//   105  day file      106  weekly reset     107  ratbon.cfg
//   108  ratbon.dat    109  top-ten seed
//   145  ratbon.dat re-read at the close     146  ratbon.dat written at the close
//   147  day file read and written at the close
// (the posting at the close fails at the top-ten list's own numbers, 511-523)
#pragma once
#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/game_state.h"

namespace rb {

namespace loc {
constexpr int kDayFile = 105;
constexpr int kWeeklyReset = 106;
constexpr int kGameConfig = 107;
constexpr int kScoreFile = 108;
constexpr int kTopTenSeed = 109;
constexpr int kClosingScoreRead = 145;
constexpr int kClosingScoreWrite = 146;
constexpr int kClosingDayFile = 147;
}  // namespace loc

using TenScores = std::array<ScoreRecord, 10>;

inline constexpr std::string_view kDayFileName = "ratbon.day";
inline constexpr std::string_view kGameConfigName = "ratbon.cfg";
inline constexpr std::string_view kScoreFileName = "ratbon.dat";

// Ten records "NO NAME", 0, `today`.
TenScores DefaultScoreList(const std::string& today);

// One line per record: "NAME",score,"date" with CR LF; an empty date is
// written as two double quotes. A name goes out as it is, commas and
// quotes included.
std::string FormatScoreFile(std::span<const ScoreRecord> records);

// Ten records from score-file bytes; fewer is failure 62 at `location`.
// Each line is read from its end, so nothing in a name moves a field: the
// last item is the date, the one before it the score, and the name is
// everything before the comma that precedes the score. A quoted item loses
// its outer quotes (what follows the closing quote is dropped); an item
// without quotes is taken as it stands. Blank lines hold no record, and a
// line that is no record (fewer than two commas, an opening quote never
// closed) counts as missing. Reading stops at an end-of-file mark (1Ah).
TenScores ParseScoreFile(std::string_view bytes, int location);

// As many records as the bytes hold, up to ten; never throws.
std::vector<ScoreRecord> ParseScoreRecordsUpTo(std::string_view bytes);

// The top-ten data file as start-up writes it: the bulletin name, then each
// record's score in display form, a comma and the name (" 0 ,NO NAME").
std::string FormatTopTenSeed(std::string_view bulletinName, const TenScores& list);

// The day file: today's date in double quotes and CR LF.
std::string FormatDayFile(std::string_view today);

// The score file written at the close. `fromTopTen` holds the new list's
// names and scores in list order; each record's date is that of the LAST
// record in `previous` with exactly the same name (empty when none), except
// that a record naming the caller (SameCaller with `userName`) gets
// `runDate`. Names keep the list's spelling.
TenScores ClosingScoreList(const TenScores& fromTopTen, std::span<const ScoreRecord> previous,
                           std::string_view userName, const std::string& runDate);

// The date the day file holds after a run closes: the run's own day, unless
// the file already holds a later one that is no later than `today` (another
// node closed on a later day while this run, started before midnight, was
// still open). A stored text that is no date, or a date after today, is
// replaced.
std::string ClosingDayStamp(std::string_view stored, const std::string& runDate,
                            const std::string& today);

// Start-up of the game's files, under the folder lock: fixes RunDate,
// creates or reads the day file (LastDayDate), resets ratbon.dat on the
// first start of a Monday, reads BulletinName from ratbon.cfg, reads or
// creates ratbon.dat (ScoreList) and seeds the top-ten data file from
// ScoreList.
void StartupFiles(GameSession& s);

// EndSession's bookkeeping, in one hold of the folder lock so that no
// hang-up afterwards can separate its parts: posts `account` for the caller
// to the top-ten list (PostScore's rules, the bulletins rewritten), takes
// BulletinName and the new list from what was posted, rewrites ratbon.dat
// when it still exists with the dates carried and RunDate for the caller,
// and stamps the day file by ClosingDayStamp. The five files are replaced
// together once all are written: a failure records nothing.
void RecordAndClose(GameSession& s, int32_t account);

}  // namespace rb
