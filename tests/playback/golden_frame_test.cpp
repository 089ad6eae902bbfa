// Whole frames of two small charts at chosen times, pixel for pixel against reviewed pictures
// in tests/playback/golden/. VELMORA_UPDATE_GOLDEN=1 writes the pictures instead; look at
// every one before committing it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/ddraw/ddraw_control.h"
#include "tests/gdi32/bmp_builder.h"
#include "tests/playback/playback_rig.h"
#include "tests/support/png_image.h"

namespace {

constexpr int kFrameMs = 16;

// One player, images on the base and overlay layers, notes in every lane.
const char kOnePlayerChart[] =
    "#TITLE one player with images\n#PLAYER 1\n#BPM 130\n"
    "#BMP01 base.bmp\n#BMP02 overlay.bmp\n"
    "#00101:0101\n#00111:01000100\n#00112:00010001\n#00113:0101\n#00114:00000001\n"
    "#00115:01\n#00116:0000000100000000\n#00118:01\n#00119:00000001\n#00104:01\n"
    "#00207:02\n#00211:01010101\n#00305:01\n";

// Two players, tempo changes and measure lengths.
const char kTwoPlayerChart[] =
    "#TITLE two players\n#PLAYER 3\n#BPM 150\n#BPM01 100\n"
    "#00102:0.75\n#00111:010101\n#00121:01000100\n#00126:01\n"
    "#00203:C8\n#00211:0101\n#00222:00010001\n"
    "#00302:1.5\n#00308:01\n#00315:010101010101\n#00325:0000000101000000\n#00405:01\n";

class GoldenFrames : public PlaybackRig {
 protected:
  void WriteImages() const {
    Write("base.bmp", BuildBmp(Gradient(128, 128), BmpLayout{40, 24}));
    Picture overlay = Gradient(256, 256);
    for (int y = 0; y < 256; ++y) {
      for (int x = 0; x < 256; ++x) {
        if ((x / 32 + y / 32) % 2 == 0) overlay.pixels[static_cast<std::size_t>(y) * 256 + x] = kBlack;
      }
    }
    Write("overlay.bmp", BuildBmp(overlay, BmpLayout{40, 24}));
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

TEST_F(GoldenFrames, TwoPlayersWithTempoChangesAndMeasureLengths) {
  Play(kTwoPlayerChart);
  CheckFrames("two_players", {0, 1800, 3200, 4500});
}

}  // namespace
