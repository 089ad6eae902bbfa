// Counter text: a number printed into a small buffer is drawn one character per 6-pixel cell
// with the sprite sheet's glyphs. A digit draws its digit glyph, "." the point glyph; any other
// character (a blank, a minus sign) draws nothing but still takes its cell.
#pragma once

#include "video/screen.h"

constexpr int kGlyphCellWidth = 6;  // pixels
constexpr int kGlyphHeight = 9;     // pixels

enum class GlyphCopy {
  kOpaque,  // CDDraw::Blt: the whole cell, black ground included
  kKeyed,   // CDDraw::BltKeyed: only the white strokes
};

// The sprite of a counter character, or -1 when it has no glyph.
int GlyphSprite(char c);

// Draws at most maxChars characters of text, stopping at its end, the first cell's top-left at
// (x, y).
void DrawGlyphText(CDDraw& screen, const char* text, int maxChars, int x, int y, GlyphCopy copy);
