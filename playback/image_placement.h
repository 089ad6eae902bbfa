// Where a background image lands in its 256 x 256 image layer. Source rectangles are in the
// numbering the bitmap stretch takes: columns from the left, rows from the bottom of the image.
#pragma once

#include "chart/chart.h"
#include "platform/windows_types.h"

// A whole image (channels 4, 6, 7) of w x h pixels: centred when it fits the width, else its
// left 256 columns; its top 256 rows at the top; unscaled.
void PlaceWholeImage(int w, int h, RECT* dst, RECT* src);

// A cut defined by `def` from an image of height `imageHeight`, moved inside the layer where
// its destination reaches over an edge.
void PlaceImageCut(const BgaDef& def, int imageHeight, RECT* dst, RECT* src);
