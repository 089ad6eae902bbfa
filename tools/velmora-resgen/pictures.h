// The built-in pictures, each drawn from its geometry table.
#pragma once

#include <optional>

#include "indexed_image.h"

// Bitmap 111, 64 × 48: counter glyphs, note sprites and the bar line, each in a cell
// outlined in green on magenta.
IndexedImage MakeSpriteSheet();

// Bitmap 112, 452 × 280: lanes, judge line, the frame of the image area and the labels.
// Nothing (after saying why on standard error) when a label does not fill its box exactly.
std::optional<IndexedImage> MakeBackground();

// Icon 103, 32 × 32: four lanes with a note in each above the judge line.
IndexedImage MakeIcon();

// The same drawing at size × size pixels, for the desktop's icon theme.
IndexedImage MakeIconAt(int size);
