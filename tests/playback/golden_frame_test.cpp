// Whole frames of two small charts at chosen times, pixel for pixel against reviewed pictures
// in tests/playback/golden/. VELMORA_UPDATE_GOLDEN=1 writes the pictures instead; look at
// every one before committing it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/ddraw/ddraw_control.h"
#include "tests/playback/golden_charts.h"
#include "tests/playback/playback_rig.h"
#include "tests/support/png_image.h"

namespace {

constexpr int kFrameMs = 16;

class GoldenFrames : public PlaybackRig {
 protected:
  void WriteImages() const {
    for (const auto& [name, bytes] : GoldenChartImages()) Write(name, bytes);
  }
  // The chart's images as files of `format` only, with its extension: the chart names BMP
  // files, as packs converted to other formats still do.
  void WriteImagesAs(const std::string& format, const std::string& options) const {
    for (const auto& [stem, picture] : GoldenChartPictures()) {
      const std::string file = ImageMagickFile(picture, {}, format, options);
      ASSERT_FALSE(file.empty()) << format;
      Write(stem + "." + format, file);
    }
  }

  PixelImage BackPicture() const {
    DDrawPixels p{};
    EXPECT_TRUE(DDrawGetPixels(screen->pBack, &p));
    PixelImage image;
    image.width = p.width;
    image.height = p.height;
    for (int y = 0; y < p.height; ++y) {
      for (int x = 0; x < p.width; ++x) image.pixels.push_back(p.pixels[static_cast<std::size_t>(y) * (p.pitchBytes / 4) + x]);
    }
    return image;
  }

  // Plays frame by frame up to each time and compares the frame there with its picture.
  void CheckFrames(const std::string& name, std::initializer_list<int> times) {
    const bool update = std::getenv("VELMORA_UPDATE_GOLDEN") != nullptr;
    int t = 0;
    for (int at : times) {
      for (; t < at; t += kFrameMs) Frame(t);
      Frame(at);
      t = at;
      const std::string path = std::string(VELMORA_SOURCE_DIR) + "/tests/playback/golden/" + name + "_t" +
                               std::to_string(at) + ".png";
      const PixelImage actual = BackPicture();
      if (update) {
        ASSERT_TRUE(WritePng(path, actual)) << path;
        continue;
      }
      PixelImage expected;
      ASSERT_TRUE(ReadPng(path, expected)) << "missing picture " << path;
      EXPECT_EQ(ComparePixels(expected, actual), "") << "frame at t = " << at << " against " << path;
    }
  }
};

TEST_F(GoldenFrames, OnePlayerWithImages) {
  WriteImages();
  Play(kOnePlayerChart);
  CheckFrames("one_player", {0, 2500, 4000, 6000});
}

// Lossless pictures show as their BMP files do.
TEST_F(GoldenFrames, OnePlayerWithPngImages) {
  WriteImagesAs("png", "");
  Play(kOnePlayerChart);
  CheckFrames("one_player", {2500, 4000});
}

// JPEG's blocks show on both layers; on the overlay only its exactly black pixels are keyed.
TEST_F(GoldenFrames, OnePlayerWithJpegImages) {
  WriteImagesAs("jpg", "-quality 90");
  Play(kOnePlayerChart);
  CheckFrames("one_player_jpeg", {2500, 4000});
}

TEST_F(GoldenFrames, TwoPlayersWithTempoChangesAndMeasureLengths) {
  Play(kTwoPlayerChart);
  CheckFrames("two_players", {0, 1800, 3200, 4500});
}

}  // namespace
