// Copying one sprite of the sprite sheet into the back surface.
#pragma once

#include "playback/shell_objects.h"
#include "video/screen.h"
#include "video/sprites.h"

// Opaque: the whole cell, its black included.
inline void DrawSprite(int sprite, int x, int y) { g_pDDraw->Blt(x, y, &kSpriteRects[sprite], kPartSprites); }

// Black left out: only the sprite's coloured pixels land.
inline void DrawSpriteKeyed(int sprite, int x, int y) {
  g_pDDraw->BltKeyed(x, y, &kSpriteRects[sprite], kPartSprites);
}
