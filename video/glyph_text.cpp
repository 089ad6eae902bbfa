// Counter text drawn with the sprite sheet's glyphs.
#include "video/glyph_text.h"

#include "video/sprites.h"

int GlyphSprite(char c) {
  // The sum relies on the ten digit sprites having consecutive numbers in order: '7' gives
  // kSpriteDigit0 + 7.
  if (c >= '0' && c <= '9') return kSpriteDigit0 + (c - '0');
  if (c == '.') return kSpritePoint;
  return -1;
}

void DrawGlyphText(CDDraw& screen, const char* text, int maxChars, int x, int y, GlyphCopy copy) {
  for (int i = 0; i < maxChars && text[i] != '\0'; ++i) {
    const int sprite = GlyphSprite(text[i]);
    if (sprite < 0) continue;
    // The cell comes from the character's index, not from a count of drawn glyphs: with x = 100, "
    // 12" puts the 1 at 106 and the 2 at 112.
    const int cellX = x + i * kGlyphCellWidth;
    if (copy == GlyphCopy::kKeyed) screen.BltKeyed(cellX, y, &kSpriteRects[sprite], kPartSprites);
    else screen.Blt(cellX, y, &kSpriteRects[sprite], kPartSprites);
  }
}
