// The music-macro parser: a small cursor over the tune text, the player's
// settings (tempo, length, octave, articulation), and one case per command.
#include "platform/music.h"

#include <algorithm>
#include <cmath>

namespace rb {

namespace {

constexpr int kMinTempo = 32, kMaxTempo = 255, kDefaultTempo = 120;
constexpr int kMinLength = 1, kMaxLength = 64, kDefaultLength = 4;
constexpr int kMaxOctave = 6, kDefaultOctave = 4;
constexpr int kMaxNoteNumber = 84;
// Note number of O3 A, the 440 Hz reference (O0 C is note 1, O3 C middle C).
constexpr int kReferenceNote = 3 * 12 + 9 + 1;
constexpr double kReferenceHz = 440.0;
// Numbers are read saturating here, well above every accepted range.
constexpr int kNumberCap = 100000;

// Semitones above C of the note letters A-G.
constexpr int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};

bool IsIgnored(char c) { return c == ' ' || c == '\t' || c == ';' || c == '\r' || c == '\n'; }

class TuneReader {
 public:
  explicit TuneReader(std::string_view text) : text_(text) {}

  static constexpr int kEnd = -1;

  // The next significant character, upper-cased, without taking it; kEnd
  // at the end (a NUL byte is just another stray character).
  int Peek() {
    while (pos_ < text_.size() && IsIgnored(text_[pos_])) ++pos_;
    if (pos_ >= text_.size()) return kEnd;
    const int c = static_cast<unsigned char>(text_[pos_]);
    return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
  }
  int Take() {
    const int c = Peek();
    if (c != kEnd) ++pos_;
    return c;
  }
  // A decimal number if one follows.
  bool Number(int& value) {
    int c = Peek();
    if (c < '0' || c > '9') return false;
    value = 0;
    while ((c = Peek()) >= '0' && c <= '9') {
      value = std::min(kNumberCap, value * 10 + (c - '0'));
      ++pos_;
    }
    return true;
  }
  int Dots() {
    int n = 0;
    while (Peek() == '.') {
      ++pos_;
      ++n;
    }
    return n;
  }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

class TuneBuilder {
 public:
  std::vector<Note> notes;
  int tempo = kDefaultTempo;
  int length = kDefaultLength;
  int octave = kDefaultOctave;
  // Sounding part of a note's time, in eighths: MN 7, MS 6, ML 8.
  int eighthsSounding = 7;

  // A length 1-64 as given, or the default length.
  int LengthOr(bool given, int n) const {
    return given && n >= kMinLength && n <= kMaxLength ? n : length;
  }

  double DurationMs(int len, int dots) const {
    // 1 dot 1.5, 2 dots 1.75, ...: each adds half of the previous addition.
    const double dotted = 2.0 - std::ldexp(1.0, -std::min(dots, 60));
    return 240000.0 / (static_cast<double>(tempo) * len) * dotted;
  }

  void Rest(double ms) {
    const int whole = static_cast<int>(std::lround(ms));
    if (whole > 0) notes.push_back({0, whole});
  }

  void Play(int noteNumber, double ms) {
    if (noteNumber < 1) noteNumber = 1;
    if (noteNumber > kMaxNoteNumber) noteNumber = kMaxNoteNumber;
    const double hz = kReferenceHz * std::pow(2.0, (noteNumber - kReferenceNote) / 12.0);
    const int whole = static_cast<int>(std::lround(ms));
    const int sounding = static_cast<int>(std::lround(ms * eighthsSounding / 8.0));
    if (sounding > 0) notes.push_back({static_cast<int>(std::lround(hz)), sounding});
    if (whole - sounding > 0) notes.push_back({0, whole - sounding});
  }
};

}  // namespace

std::vector<Note> ParseTune(std::string_view tune) {
  TuneReader in(tune);
  TuneBuilder out;
  int n = 0;
  for (int c = in.Take(); c != TuneReader::kEnd; c = in.Take()) {
    switch (c) {
      case 'A':
      case 'B':
      case 'C':
      case 'D':
      case 'E':
      case 'F':
      case 'G': {
        int semitone = kSemitone[c - 'A'];
        const int accidental = in.Peek();
        if (accidental == '#' || accidental == '+') {
          ++semitone;
          in.Take();
        } else if (accidental == '-') {
          --semitone;
          in.Take();
        }
        const bool hasLength = in.Number(n);
        const int len = out.LengthOr(hasLength, n);
        out.Play(out.octave * 12 + semitone + 1, out.DurationMs(len, in.Dots()));
        break;
      }
      case 'N':
        if (in.Number(n) && n <= kMaxNoteNumber) {
          const double ms = out.DurationMs(out.length, in.Dots());
          if (n == 0) {
            out.Rest(ms);
          } else {
            out.Play(n, ms);
          }
        }
        break;
      case 'P':
      case 'R': {
        const bool hasLength = in.Number(n);
        out.Rest(out.DurationMs(out.LengthOr(hasLength, n), in.Dots()));
        break;
      }
      case 'T':
        if (in.Number(n) && n >= kMinTempo && n <= kMaxTempo) out.tempo = n;
        break;
      case 'L':
        if (in.Number(n) && n >= kMinLength && n <= kMaxLength) out.length = n;
        break;
      case 'O':
        if (in.Number(n) && n <= kMaxOctave) out.octave = n;
        break;
      case '>': out.octave = std::min(kMaxOctave, out.octave + 1); break;
      case '<': out.octave = std::max(0, out.octave - 1); break;
      case 'M':
        switch (in.Peek()) {
          case 'N':
            out.eighthsSounding = 7;
            in.Take();
            break;
          case 'S':
            out.eighthsSounding = 6;
            in.Take();
            break;
          case 'L':
            out.eighthsSounding = 8;
            in.Take();
            break;
          case 'F':
          case 'B': in.Take(); break;
          default: break;  // a lone M: skipped, what follows is read afresh
        }
        break;
      default: break;  // not part of the notation: skipped
    }
  }
  return std::move(out.notes);
}

void PlayTune(Speaker& speaker, std::string_view tune) {
  for (const Note& note : ParseTune(tune)) speaker.Tone(note.hz, note.ms);
}

}  // namespace rb
