// Small routines the rest of the door shares: boxes, clearing to the end
// of a line, saving the local screen, large letters, waits, file tests,
// colour attribute packing.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "platform/text_screen.h"

namespace rb {

struct Session;

// A saved local screen, row by row: character in the low byte, attribute
// in the high byte.
using SavedScreen = std::array<uint16_t, 2000>;

// A title that does not fit is emptied in the caller's variable.
void BoxIt(Session& s, int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t style,
           int16_t frameFg, int16_t frameBg, int16_t fillFg, int16_t fillBg, int16_t fillChar,
           int16_t shadow, std::string& title, int16_t titleFg, int16_t titleBg);
void BoxIt(Session& s, int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t style,
           int16_t frameFg, int16_t frameBg, int16_t fillFg, int16_t fillBg, int16_t fillChar,
           int16_t shadow, const std::string& title, int16_t titleFg, int16_t titleBg);

void ClrEol(Session& s, int16_t row, int16_t col, int16_t bg);

void ScrSave(Session& s, SavedScreen& buffer, int16_t page = 0, int16_t fast = 1);

// Waits n whole seconds on the session's clock (flushing output first).
void WaitSeconds(Session& s, int16_t n);
// Waits up to n seconds, returning early when a local key is pressed (the
// key is consumed).
void WaitSecondsOrKey(Session& s, int16_t n);

int16_t FileExists(const std::string& name);
int16_t FileMissing(const std::string& name);

// Large letters on the local screen from the 8 x 8 font.
void BigText(Session& s, const std::string& text, const std::string& fill, int16_t row,
             int16_t col, uint8_t attribute);

// One cell back on the local screen, blanked; row and col receive its
// 1-based position.
void LocalBackspace(Session& s, int16_t& row, int16_t& col);

void PackAttr(int16_t fg, int16_t bg, int16_t& attribute);
void UnpackAttr(int16_t& fg, int16_t& bg, int16_t attribute);

void DosVersion(int16_t& major, int16_t& minor);

}  // namespace rb
