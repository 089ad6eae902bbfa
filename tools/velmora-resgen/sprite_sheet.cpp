// Bitmap 111, the sprite sheet. Every sprite sits in its own cell; a 1-pixel green outline
// round each sprite rectangle makes the cell walls (neighbours share theirs), magenta fills
// what no cell covers. Neither colour is inside any sprite rectangle, so neither is ever copied.
#include "glyphs.h"
#include "pictures.h"

namespace {

enum Colour : std::uint8_t { kMagenta, kGreen, kBlack, kWhite, kGrey, kYellow, kRed, kBlue };

const std::vector<Rgb> kPalette = {
    {255, 0, 255}, {0, 255, 0}, {0, 0, 0}, {255, 255, 255}, {128, 128, 128}, {255, 255, 0}, {255, 0, 0}, {0, 0, 255},
};

enum class Art {
  kGlyph,    // a counter glyph in white inside a black 6 × 9 cell, one black pixel round it
  kNote,     // a grey border round the note colour
  kBarLine,  // three black rows above one white row
  kHold,     // a long note's body: grey sides round the note colour, open above and below, so
             // that copies one above the other make one bar
};

struct Sprite {
  PixelRect rect;
  Art art;
  char glyph;          // kGlyph
  std::uint8_t inside; // kNote
};

// In the order of the program's sprite table: digits 0 to 9, colon, slash, point, then the
// white, blue, red and yellow notes, the bar line, and the white, blue and red long-note bodies.
const Sprite kSprites[] = {
    {{1, 1, 7, 10}, Art::kGlyph, '0', 0},      {{8, 1, 14, 10}, Art::kGlyph, '1', 0},
    {{15, 1, 21, 10}, Art::kGlyph, '2', 0},    {{22, 1, 28, 10}, Art::kGlyph, '3', 0},
    {{29, 1, 35, 10}, Art::kGlyph, '4', 0},    {{1, 11, 7, 20}, Art::kGlyph, '5', 0},
    {{8, 11, 14, 20}, Art::kGlyph, '6', 0},    {{15, 11, 21, 20}, Art::kGlyph, '7', 0},
    {{22, 11, 28, 20}, Art::kGlyph, '8', 0},   {{29, 11, 35, 20}, Art::kGlyph, '9', 0},
    {{36, 11, 42, 20}, Art::kGlyph, ':', 0},   {{43, 1, 49, 10}, Art::kGlyph, '/', 0},
    {{36, 1, 42, 10}, Art::kGlyph, '.', 0},    {{1, 26, 10, 30}, Art::kNote, 0, kWhite},
    {{1, 36, 9, 40}, Art::kNote, 0, kBlue},    {{1, 31, 10, 35}, Art::kNote, 0, kRed},
    {{11, 26, 20, 30}, Art::kNote, 0, kYellow}, {{1, 21, 63, 25}, Art::kBarLine, 0, 0},
    {{21, 26, 30, 30}, Art::kHold, 0, kWhite},  {{21, 36, 29, 40}, Art::kHold, 0, kBlue},
    {{21, 31, 30, 35}, Art::kHold, 0, kRed},
};

constexpr int kBarLineBlackRows = 3;

void DrawSprite(IndexedImage& sheet, const Sprite& sprite) {
  const PixelRect& r = sprite.rect;
  switch (sprite.art) {
    case Art::kGlyph:
      sheet.Fill(r, kBlack);
      DrawGlyph(sheet, *FindCounterGlyph(sprite.glyph), r.left + 1, r.top + 1, kWhite);
      break;
    case Art::kNote:
      sheet.Fill(r, kGrey);
      sheet.Fill({r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, sprite.inside);
      break;
    case Art::kBarLine:
      sheet.Fill(r, kBlack);
      sheet.Fill({r.left, r.top + kBarLineBlackRows, r.right, r.bottom}, kWhite);
      break;
    case Art::kHold:
      sheet.Fill(r, kGrey);
      sheet.Fill({r.left + 1, r.top, r.right - 1, r.bottom}, sprite.inside);
      break;
  }
}

}  // namespace

IndexedImage MakeSpriteSheet() {
  IndexedImage sheet(64, 48, kPalette);
  for (const Sprite& sprite : kSprites) {
    const PixelRect& r = sprite.rect;
    sheet.Outline({r.left - 1, r.top - 1, r.right + 1, r.bottom + 1}, kGreen);
  }
  for (const Sprite& sprite : kSprites) DrawSprite(sheet, sprite);
  return sheet;
}
