// The top-ten data file's text and the list rules.
#include "bulletin/top_ten_data.h"

#include <utility>
#include <vector>

#include "base/caller_names.h"
#include "base/errors.h"
#include "base/numbers.h"
#include "platform/dos_files.h"
#include "screen/name_case.h"

namespace rb {

namespace {
constexpr std::string_view kCrLf = "\r\n";
}  // namespace

// The dot is looked for only in the part after the last separator. For example,
// "C:\BBS\BULLETIN.TXT" has its dot at index 8, so the base is cut to "BULLETI" and the result is
// "C:\BBS\BULLETIG.TXT".
std::string AnsiBulletinName(std::string_view bulletinPath) {
  const size_t slash = bulletinPath.find_last_of("\\/");
  const size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
  std::string result(bulletinPath.substr(0, nameStart));
  std::string_view file = bulletinPath.substr(nameStart);
  const size_t dot = file.find('.');
  if (dot != std::string_view::npos) {
    std::string_view base = file.substr(0, dot);
    // Only a base of exactly eight letters is cut. A longer base is kept whole and gains its "G".
    if (dot + 1 == 9) base = base.substr(0, 7);  // an 8-letter base would grow to 9
    result.append(base).append("G").append(file.substr(dot));
  } else {
    // Without a dot, "BULLETIN" becomes "BULLETIG" and "BLT12" becomes "BLT12G".
    result.append(file.size() >= 8 ? file.substr(0, 7) : file).append("G");
  }
  return result;
}

std::string NewTopTenData(std::string_view programStem) {
  std::string out = TrimBlanks(programStem) + ".BLT";
  out += kCrLf;
  for (int i = 0; i < 10; ++i) {
    out += "0,NO NAME";
    out += kCrLf;
  }
  return out;
}

bool TryParseTopTenData(std::string_view bytes, TopTen& out) {
  const std::vector<std::string> lines = SplitTextLines(bytes);
  // The list is built aside and moved into `out` only on success, so a short file leaves `out` as
  // it was.
  if (lines.size() < 11) return false;
  TopTen list;
  list.bulletinPath = lines[0];
  for (size_t i = 0; i < 10; ++i) {
    const std::string& line = lines[i + 1];
    const size_t comma = line.find(',');
    if (comma == std::string::npos) continue;  // stays 0 and empty
    // For example, " 12 " gives 12, "2.5" gives 2, and "9E9" is clamped to 2147483647.
    list.entries[i].score =
        static_cast<int32_t>(RoundClamped(LenientValue(std::string_view(line).substr(0, comma))));
    // The name is everything after the first comma, later commas and blanks included.
    list.entries[i].name = line.substr(comma + 1);
  }
  out = std::move(list);
  return true;
}

TopTen ParseTopTenData(std::string_view bytes, int location) {
  TopTen list;
  if (!TryParseTopTenData(bytes, list)) throw RunError(fail::kInputPastEnd, location);
  return list;
}

std::string FormatTopTenData(const TopTen& list) {
  std::string out = list.bulletinPath;
  out += kCrLf;
  for (const TopTenEntry& e : list.entries) {
    // The blanks PrintedNumber adds read back unchanged, because LenientValue ignores blanks.
    out += PrintedNumber(e.score);
    out += ',';
    out += e.name;
    out += kCrLf;
  }
  return out;
}

std::optional<size_t> FindEntry(const TopTen& list, std::string_view userName) {
  for (size_t i = 0; i < list.entries.size(); ++i) {
    // The first match wins, so a repeated name lower down is never found or updated.
    if (SameCaller(list.entries[i].name, userName)) return i;
  }
  return std::nullopt;
}

void PostToList(TopTen& list, std::string_view userName, int32_t score) {
  // A listed caller's score is replaced, even by a lower one.
  if (std::optional<size_t> found = FindEntry(list, userName)) {
    list.entries[*found].score = score;
  } else if (list.entries[9].score < score) {
    std::string name(userName);
    NameCase(name);
    list.entries[9] = {score, std::move(name)};
  }
  SortTopTen(list);
}

void SortTopTen(TopTen& list) {
  size_t i = 0;
  // After every swap the scan restarts at the top. For example, scores 5,3,8 swap at the second
  // pair to give 5,8,3, then at the first pair to give 8,5,3.
  while (i + 1 < list.entries.size()) {
    if (list.entries[i + 1].score > list.entries[i].score) {
      std::swap(list.entries[i], list.entries[i + 1]);
      i = 0;
    } else {
      ++i;
    }
  }
}

}  // namespace rb
