// The two pixel fonts of the built-in pictures: counter glyphs (digits, colon, slash, point),
// 4 × 7 pixels, and label letters, at most 5 × 8 pixels, each as rows of '#' (ink) and '.'.
#pragma once

#include <cstdint>

#include "indexed_image.h"

constexpr int kMaxGlyphRows = 8;

struct Glyph {
  char character;
  int width;   // pixels
  int height;  // rows
  const char* rows[kMaxGlyphRows];
};

// Null when the font has no such character.
const Glyph* FindCounterGlyph(char character);
const Glyph* FindLabelLetter(char character);

// Sets the glyph's ink pixels with its top-left at (x, y); the rest is left as it was.
void DrawGlyph(IndexedImage& image, const Glyph& glyph, int x, int y, std::uint8_t ink);
