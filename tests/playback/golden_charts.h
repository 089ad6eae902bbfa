// The charts of the golden frames (tests/playback/golden/) and the image files they name:
// played by the playback tests, rendered by the render tool's tests.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tests/gdi32/bmp_builder.h"

// One player, images on the base and overlay layers, notes in every lane.
extern const char kOnePlayerChart[];
// Two players, tempo changes and measure lengths.
extern const char kTwoPlayerChart[];

// (file name, bytes) of the images the one-player chart shows, as the BMP files it names.
std::vector<std::pair<std::string, std::string>> GoldenChartImages();
// (file name without its extension, pixels) of the same images.
std::vector<std::pair<std::string, Picture>> GoldenChartPictures();
