// Byte layouts of the plain and the ANSI top-ten bulletins.
#include "bulletin/bulletin_format.h"

#include <algorithm>

#include "base/caller_names.h"
#include "base/numbers.h"

namespace rb {

namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr size_t kScoreColumn = 57;  // plain bulletin: scores in 57-66
constexpr size_t kScoreWidth = 10;
constexpr char kDoubleRule = '\xcd';  // code-page 437 double horizontal line

std::string TitleText(std::string_view programTitle) {
  return std::string(programTitle) + " Top Ten Scores";
}

std::string UpdatedText(const BulletinStamp& stamp) {
  return "Last updated on " + stamp.date + " at " + stamp.time;
}

// Blanks that centre a text on 80 columns; negative for a text wider than
// 81 characters, which the ANSI bulletin writes as it is.
int CentringBlanks(const std::string& text) { return (80 - static_cast<int>(text.size())) / 2; }

// The name as a bulletin line shows it: control bytes an older list may
// still hold shown as "?", and cut to what fits between the place number
// (" 1. " from column 11, " 10. " from column 10) and the score's first
// column, so a long name never pushes its score onto a line of its own.
// The records keep the whole name.
constexpr size_t kNameColumn = 15;
constexpr size_t kShownNameWidth = kScoreColumn - kNameColumn;  // 42

std::string ShownName(const std::string& name) {
  return PrintableName(name).substr(0, kShownNameWidth);
}

// " 3. NAME": the place as a printed number without its trailing blank.
std::string EntryText(size_t place, const std::string& name) {
  return " " + std::to_string(place) + ". " + ShownName(name);
}

std::string ScoreColumns(int32_t score) {
  std::string digits = DecimalText(score);
  if (digits.size() < kScoreWidth) digits.insert(0, kScoreWidth - digits.size(), ' ');
  return digits;
}

std::string Esc(std::string_view body) { return "\x1b[" + std::string(body); }

std::string Forward(int count) { return Esc(std::to_string(count) + "C"); }

}  // namespace

std::string FormatPlainBulletin(const TopTen& list, std::string_view programTitle,
                                const BulletinStamp& stamp) {
  const std::string title = TitleText(programTitle);
  const std::string updated = UpdatedText(stamp);
  const std::string rule(79, '=');
  std::string out;
  out.append(static_cast<size_t>(std::max(0, CentringBlanks(title))), ' ')
      .append(title)
      .append(kCrLf);
  out.append(static_cast<size_t>(std::max(0, CentringBlanks(updated))), ' ')
      .append(updated)
      .append(kCrLf);
  out.append(rule).append(kCrLf);
  for (size_t i = 0; i < list.entries.size(); ++i) {
    const size_t place = i + 1;
    // Place 10 has one digit more and starts a column earlier; the shown
    // name always ends before the score's column.
    std::string line(place < 10 ? 10 : 9, ' ');
    line += EntryText(place, list.entries[i].name);
    line.resize(kScoreColumn - 1, ' ');
    out.append(line).append(ScoreColumns(list.entries[i].score)).append(kCrLf);
  }
  out.append(rule).append(kCrLf);
  return out;
}

std::string FormatAnsiBulletin(const TopTen& list, std::string_view programTitle,
                               const BulletinStamp& stamp) {
  const std::string title = TitleText(programTitle);
  const std::string updated = UpdatedText(stamp);
  const std::string rule = Esc("1;33;40m") + std::string(79, kDoubleRule);
  std::string out;
  out.append(Esc("1;37;40m")).append(Forward(CentringBlanks(title))).append(title).append(kCrLf);
  out.append(Esc("1;32;40m"))
      .append(Forward(CentringBlanks(updated)))
      .append(updated)
      .append(kCrLf);
  out.append(rule).append(kCrLf);
  for (size_t i = 0; i < list.entries.size(); ++i) {
    const size_t place = i + 1;
    const std::string colour = Esc(place == 1 ? "1;31;40m" : "1;36;40m");
    const std::string text = EntryText(place, list.entries[i].name);
    // The scores end up in columns 61-70 whatever the entry's length: the
    // lead-in and the gap always add up to 60 columns.
    const int lead = place < 10 ? 11 : 10;
    const int gap = 60 - lead - static_cast<int>(text.size());
    out.append(colour).append(Forward(lead)).append(text);
    out.append(colour)
        .append(Forward(gap))
        .append(ScoreColumns(list.entries[i].score))
        .append(kCrLf);
  }
  // Colours off again at the end, or whatever the BBS prints after the
  // bulletin stays yellow.
  out.append(rule).append(Esc("0m")).append(kCrLf);
  return out;
}

}  // namespace rb
