// The game's own data files in the game folder: the day file ratbon.day
// (date of the last closing steps), ratbon.cfg (item 5 names the bulletin),
// the score file ratbon.dat (ten "name",score,"date" records) and the seed
// of the top-ten data file that start-up writes from the score list.
// StartupFiles is the start of a run, ClosingFiles the end; the pure
// helpers in between build and read the files' bytes.
//
// Location numbers (Part-and-step style):
//   105  day file      106  weekly reset     107  ratbon.cfg
//   108  ratbon.dat    109  top-ten seed
//   144  top-ten data at the close           145  ratbon.dat re-read at the close
//   146  ratbon.dat written at the close     147  day file written at the close
#pragma once
#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "door/state.h"

namespace rb {

namespace loc {
constexpr int kDayFile = 105;
constexpr int kWeeklyReset = 106;
constexpr int kGameConfig = 107;
constexpr int kScoreFile = 108;
constexpr int kTopTenSeed = 109;
constexpr int kClosingTopTen = 144;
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
// written as two double quotes.
std::string FormatScoreFile(std::span<const ScoreRecord> records);

// Ten records from score-file bytes (30 items); fewer is failure 62 at
// `location`.
TenScores ParseScoreFile(std::string_view bytes, int location);

// As many whole records as the bytes hold, up to ten; never throws.
std::vector<ScoreRecord> ParseScoreRecordsUpTo(std::string_view bytes);

// The top-ten data file as start-up writes it: the bulletin name, then each
// record's score in display form, a comma and the name (" 0 ,NO NAME").
std::string FormatTopTenSeed(std::string_view bulletinName, const TenScores& list);

// The day file: today's date in double quotes and CR LF.
std::string FormatDayFile(std::string_view today);

// The score file written at the close. `fromTopTen` holds the new list's
// names and scores in list order; each record's date is that of the LAST
// record in `previous` with exactly the same name (empty when none), except
// that a record named exactly `userName` gets `today`.
TenScores ClosingScoreList(const TenScores& fromTopTen, std::span<const ScoreRecord> previous,
                           std::string_view userName, const std::string& today);

// Start-up of the game's files, under the folder lock: creates or reads the
// day file (LastDayDate), resets ratbon.dat on the first start of a Monday,
// reads BulletinName from ratbon.cfg, reads or creates ratbon.dat
// (ScoreList) and seeds the top-ten data file from ScoreList.
void StartupFiles(Session& s);

// The closing bookkeeping, under the folder lock: reads the top-ten data
// file's items (BulletinName and the new list), rewrites ratbon.dat when it
// still exists with the dates carried and today's date for the caller, and
// stamps the day file with today.
void ClosingFiles(Session& s);

}  // namespace rb
