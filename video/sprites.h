// The sprite sheet in part surface 0 (64 × 48): where each sprite lies. Every rectangle lies
// inside its cell of the sheet, so the sheet's magenta ground and green cell lines are never
// copied. Digit, colon, slash and point glyphs are white on black, 6 × 9; notes have a grey
// border; the bar line is three black rows above one white row, so a keyed copy of it at y
// shows only row y + 3, the row of a note's bottom edge drawn at y.
#pragma once

#include "platform/windows_types.h"

enum Sprite {
  kSpriteDigit0,  // digits 0 to 9 in order
  kSpriteDigit1,
  kSpriteDigit2,
  kSpriteDigit3,
  kSpriteDigit4,
  kSpriteDigit5,
  kSpriteDigit6,
  kSpriteDigit7,
  kSpriteDigit8,
  kSpriteDigit9,
  kSpriteColon,
  kSpriteSlash,
  kSpritePoint,
  kSpriteWhiteNote,   // 9 × 4
  kSpriteBlueNote,    // 8 × 4
  kSpriteRedNote,     // 9 × 4
  kSpriteYellowNote,  // 9 × 4
  kSpriteBarLine,     // 62 × 4
  kSpriteWhiteHold,   // 9 × 4: long-note bodies, the note's colour between grey sides, open
  kSpriteBlueHold,    // 8 × 4  above and below so that copies stack into one bar
  kSpriteRedHold,     // 9 × 4
  kSpriteCount
};

// Left, top, right, bottom; right and bottom exclusive.
inline constexpr RECT kSpriteRects[kSpriteCount] = {
    {1, 1, 7, 10},    {8, 1, 14, 10},  {15, 1, 21, 10}, {22, 1, 28, 10}, {29, 1, 35, 10},
    {1, 11, 7, 20},   {8, 11, 14, 20}, {15, 11, 21, 20}, {22, 11, 28, 20}, {29, 11, 35, 20},
    {36, 11, 42, 20},  // colon
    {43, 1, 49, 10},   // slash
    {36, 1, 42, 10},   // point
    {1, 26, 10, 30},   // white note
    {1, 36, 9, 40},    // blue note
    {1, 31, 10, 35},   // red note
    {11, 26, 20, 30},  // yellow note
    {1, 21, 63, 25},   // bar line
    {21, 26, 30, 30},  // white long-note body
    {21, 36, 29, 40},  // blue long-note body
    {21, 31, 30, 35},  // red long-note body
};
