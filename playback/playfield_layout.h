// Where the frame update puts things: the fixed geometry of the 452 x 280 picture, in pixels
// from the top-left of the back surface.
#pragma once

#include "video/sprites.h"

namespace playfield {

constexpr int kJudgeY = 265;        // a record's sprite top stands here when its time comes
constexpr int kNoteRows = 4;        // a note sprite's height
constexpr int kSpriteTopMinY = 1;   // sprites are drawn for 1 <= y < 270
constexpr int kSpriteTopEndY = 270;
constexpr int kBarNumberRise = 6;   // measure numbers stand 6 rows above their bar line
constexpr int kBarNumberEndY = 264;  // ... for 1 <= y - 6 < 264
constexpr int kPixelsPerMeasure = 64;  // a 4/4 measure at scroll multiplier 1.0

constexpr int kBarLineX1P = 20;
constexpr int kBarLineX2P = 114;
constexpr int kBarNumberX = 1;  // three cells: x 1, 7 and 13
constexpr int kBarNumberCells = 3;
constexpr int kBgmMarkerX = 85;
constexpr int kBgaMarkerX = 97;
constexpr int kBpmMarkerX = 180;

constexpr int kImageAreaX = 195;
constexpr int kImageAreaY = 1;
constexpr int kImageAreaSize = 256;

constexpr int kTimeCounterY = 258;
constexpr int kTimeTensOfMinutesX = 218;
constexpr int kTimeMinutesX = 224;
constexpr int kTimeColonX = 230;
constexpr int kTimeTensOfSecondsX = 236;
constexpr int kTimeSecondsX = 242;
constexpr int kBarCounterX = 218;
constexpr int kBarCounterY = 269;
constexpr int kBpmCounterX = 285;
constexpr int kBpmCounterY = 259;
constexpr int kBpmCounterCells = 6;

// Key channels 0x11-0x19 (first player) and 0x21-0x29 (second player): lane k = channel's low
// digit - 1. The outer lane (k 5 and 6) is left of the keys for the first player and right of
// them for the second.
constexpr int kFirstPlayerKeyChannel = 0x11;   // lane 0 of the first player
constexpr int kSecondPlayerKeyChannel = 0x21;  // lane 0 of the second player
struct Lane {
  int nSprite;
  int nX1P;
  int nX2P;
};
constexpr int kLaneCount = 9;
constexpr Lane kLanes[kLaneCount] = {
    {kSpriteWhiteNote, 28, 114}, {kSpriteBlueNote, 36, 122}, {kSpriteWhiteNote, 43, 129},
    {kSpriteBlueNote, 51, 137},  {kSpriteWhiteNote, 58, 144}, {kSpriteRedNote, 20, 167},
    {kSpriteRedNote, 20, 167},   {kSpriteBlueNote, 66, 152},  {kSpriteWhiteNote, 73, 159},
};

}  // namespace playfield
