// Private to platform/gdi32: the pixel decoders, one file per compression kind.
//
// Uncompressed rows (BI_RGB, BI_BITFIELDS) are read where the destination samples them: a
// RowGather turns the pixels at given columns of one row into 0x00RRGGBB. Run-length images
// (BI_RLE8, BI_RLE4) are decoded in stream order, each run drawn straight into the
// destination pixels that show it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gdi32/dib_format_private.h"
#include "platform/gdi32/stretch_axis_private.h"

// Writes to out[k] the colour of the pixel at column columns[k] of the row at `row`, for k in
// [0, count). The caller keeps every column inside the image and the row inside the data.
using RowGather = void (*)(const DibFormat& format, const std::uint8_t* row, const std::int64_t* columns,
                           std::size_t count, std::uint32_t* out);

// dib_rgb.cpp: BI_RGB at every bit count (16 bits through the bit-field decoder, 5-5-5).
RowGather RgbRowGather(const DibFormat& format);

// dib_bitfields.cpp: pixels of 16 or 32 bits whose channels the format's masks select.
RowGather BitfieldsRowGather(const DibFormat& format);

// dib_rle.cpp: draws a BI_RLE8 or BI_RLE4 stream of `bitsBytes` bytes as `plan` places it.
// Pixels the stream skips (end of line, delta, end of bitmap) keep the destination's colour;
// runs past the right edge are cut off; decoding stops at the top row or where the bytes end.
// Returns the number of destination rows drawn into.
int DrawRunLength(const DibFormat& format, const std::uint8_t* bits, std::size_t bitsBytes, const StretchPlan& plan);
