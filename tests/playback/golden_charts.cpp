/*
 * Holds two chart texts and builds the images that the first one names. GoldenChartImages encodes
 * the pictures of GoldenChartPictures as BMP files, so both describe the same pixels.
 */
#include "tests/playback/golden_charts.h"

#include "tests/gdi32/bmp_builder.h"

const char kOnePlayerChart[] =
    "#TITLE one player with images\n#PLAYER 1\n#BPM 130\n"
    "#BMP01 base.bmp\n#BMP02 overlay.bmp\n"
    "#00101:0101\n#00111:01000100\n#00112:00010001\n#00113:0101\n#00114:00000001\n"
    "#00115:01\n#00116:0000000100000000\n#00118:01\n#00119:00000001\n#00104:01\n"
    "#00207:02\n#00211:01010101\n#00305:01\n";

const char kTwoPlayerChart[] =
    "#TITLE two players\n#PLAYER 3\n#BPM 150\n#BPM01 100\n"
    "#00102:0.75\n#00111:010101\n#00121:01000100\n#00126:01\n"
    "#00203:C8\n#00211:0101\n#00222:00010001\n"
    "#00302:1.5\n#00308:01\n#00315:010101010101\n#00325:0000000101000000\n#00405:01\n";

std::vector<std::pair<std::string, Picture>> GoldenChartPictures() {
  Picture overlay = Gradient(256, 256);
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      // Blackens every other 32-pixel square: (0, 0) sums to 0 and turns black, (32, 0) sums to 1
      // and keeps its gradient.
      if ((x / 32 + y / 32) % 2 == 0) overlay.pixels[static_cast<std::size_t>(y) * 256 + x] = 0;
    }
  }
  return {{"base", Gradient(128, 128)}, {"overlay", overlay}};
}

std::vector<std::pair<std::string, std::string>> GoldenChartImages() {
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& [stem, picture] : GoldenChartPictures()) {
    // The stem plus ".bmp" must equal the names in the #BMP lines of kOnePlayerChart.
    files.emplace_back(stem + ".bmp", BuildBmp(picture, BmpLayout{40, 24}));
  }
  return files;
}
