/*
 * Splits chart time and measure numbers into decimal digits and draws each as a sprite in a fixed
 * cell, while the tempo goes through the glyph text routine as a formatted string. Nothing is kept
 * between calls.
 */
#include "playback/counters.h"

#include <cstdio>

#include "playback/playfield_layout.h"
#include "playback/sprite_drawing.h"
#include "video/glyph_text.h"

using namespace playfield;

namespace {
// Values outside 0 to 9 (a negative chart time, a count past the cells) draw nothing.
void DrawDigit(int digit, int x, int y) {
  if (digit >= 0 && digit <= 9) DrawSprite(kSpriteDigit0 + digit, x, y);
}
}  // namespace

void DrawTimeCounter(int t) {
  const int seconds = t / 1000;
  const int minutes = seconds / 60;
  const int secondOfMinute = seconds % 60;
  // At 100 minutes the quotient is 10, so the tens cell shows 0: the display wraps to 00.
  if (minutes / 10 > 0) DrawDigit(minutes / 10 % 10, kTimeTensOfMinutesX, kTimeCounterY);
  DrawDigit(minutes % 10, kTimeMinutesX, kTimeCounterY);
  DrawSprite(kSpriteColon, kTimeColonX, kTimeCounterY);
  DrawDigit(secondOfMinute / 10, kTimeTensOfSecondsX, kTimeCounterY);
  DrawDigit(secondOfMinute % 10, kTimeSecondsX, kTimeCounterY);
}

void DrawBarCounter(int c, int n) {
  const int y = kBarCounterY;
  int x = kBarCounterX;
  if (c / 100 != 0) DrawDigit(c / 100 % 10, x, y);
  // Steps depend on n, not c, so c = 7 with n = 120 skips two cells and lands in the units column.
  if (n > 99) x += kGlyphCellWidth;
  // The second test keeps an inner zero, as in 105.
  if ((c / 10) % 10 != 0 || c > 9) DrawDigit((c / 10) % 10, x, y);
  if (n > 9) x += kGlyphCellWidth;
  DrawDigit(c % 10, x, y);
  x += kGlyphCellWidth;
  DrawSprite(kSpriteSlash, x, y);
  x += kGlyphCellWidth;
  if (n / 100 != 0) DrawDigit(n / 100 % 10, x, y);
  if (n > 99) x += kGlyphCellWidth;
  if ((n / 10) % 10 != 0 || n > 9) DrawDigit((n / 10) % 10, x, y);
  if (n > 9) x += kGlyphCellWidth;
  DrawDigit(n % 10, x, y);
}

void DrawBpmCounter(double bpm) {
  char text[32];
  std::snprintf(text, sizeof text, "%3.02f", bpm);
  DrawGlyphText(*g_pDDraw, text, kBpmCounterCells, kBpmCounterX, kBpmCounterY, GlyphCopy::kOpaque);
}
