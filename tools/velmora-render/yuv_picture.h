// A picture as planar YUV 4:2:0 (BT.601, limited range), the form video encoders take: done
// here because ffmpeg's own conversion from 32-bit RGB costs more than encoding these small
// frames. The Y plane, then U and V at half width and height, each chroma sample from the
// mean of its 2 × 2 pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/velmora-render/render_output.h"

// width and height must be even; *planes is resized to width × height × 3 / 2 bytes.
void ToYuv420(const Picture& picture, std::vector<std::uint8_t>* planes);
