// Tunes in the PC music-macro notation (the language of BASIC's PLAY), turned
// into notes with a frequency and a duration, and played on a Speaker. The
// parser is a pure function so the game's tunes can be checked note by note.
#pragma once
#include <string_view>
#include <vector>

#include "platform/services.h"

namespace rb {

struct Note {
  int hz;  // 0 is silence
  int ms;
};

// Letters in either case; blanks and ";" are ignored anywhere.
//   T n   tempo, quarter notes per minute, 32-255 (120)
//   L n   default length as a fraction of a whole note, 1-64 (4)
//   O n   octave 0-6 (4); > and < step it, stopping at 6 and 0
//   A-G   a note; then "#" or "+" (sharp) or "-" (flat), a length 1-64,
//         dots (each adds half of what the previous one added)
//   N n   note number 1-84 (O0 C is 1), 0 a rest, then dots
//   P n, R n   a rest of length n (default length when none), then dots
//   MN    notes sound 7/8 of their time (the default), MS 3/4, ML all of it
//   MF, MB   accepted, no effect (there is only one way to play here)
// O3 C is middle C (261.63 Hz); pitches are equal-tempered with O3 A at
// 440 Hz. A sharp or flat past either end of the range plays the end note.
// The silent part of an articulated note is its own {0, ms} note. Each note
// is rounded to whole milliseconds on its own; the silent part is what is
// left of the rounded whole, so a note's two parts always add up to it.
// A value out of range is ignored; any other byte that does not fit is
// skipped. Never throws (except std::bad_alloc).
std::vector<Note> ParseTune(std::string_view tune);

// Plays every note of the tune in turn; returns when the last has had its
// time.
void PlayTune(Speaker& speaker, std::string_view tune);

}  // namespace rb
