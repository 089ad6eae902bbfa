// A frame presented into a real SDL2 window on an Xvfb display, compared with a screenshot.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/ddraw/ddraw_control.h"
#include "platform/kernel32/kernel32.h"
#include "platform/user32/resources.h"
#include "platform/user32/user32.h"
#include "platform/user32/user32_control.h"
#include "tests/support/plain_window_class.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x_tools.h"
#include "tests/video/xvfb.h"
#include "video/glyph_text.h"
#include "video/screen.h"
#include "video/sprites.h"

namespace {

// Builds a test frame on a back surface, presents it in a real window on a private X server, and
// checks that a screenshot shows the same pixels. LoadPart and ComposeFrame fill the surface from
// bitmap resources, a computed gradient, sprites and text. The test then presents that surface
// repeatedly, and CountDifferences compares each screenshot with it until none differ or the
// attempts run out. The server and its environment variables have to be in place before the window
// is created.
void LoadPart(CDDraw& screen, WORD id, int width, int height, int part) {
  HBITMAP bitmap = LoadBitmapA(nullptr, MAKEINTRESOURCEA(id));
  ASSERT_NE(bitmap, nullptr);
  ASSERT_EQ(screen.CreatePart(part, width, height), 0);
  ASSERT_EQ(screen.CopyBitmapToPart(bitmap, width, height, part), 0);
  DeleteObject(bitmap);
}

// Background, an image layer with a colour gradient, notes, a bar line and counters.
void ComposeFrame(CDDraw& screen) {
  LoadPart(screen, 111, 64, 48, kPartSprites);
  LoadPart(screen, 112, 452, 280, kPartBackground);
  ASSERT_EQ(screen.CreatePart(kPartBaseLayer, 256, 256), 0);
  DDrawPixels layer{};
  ASSERT_TRUE(DDrawGetPixels(screen.pPart[kPartBaseLayer], &layer));
  // Red holds x, green holds y and blue their exclusive or, so no two pixels of the layer share a
  // colour and a shifted or mirrored copy shows up. At x = 3, y = 5 the value is 030506.
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x)
      layer.pixels[y * 256 + x] = static_cast<std::uint32_t>(x << 16 | y << 8 | ((x ^ y) & 0xFF));
  screen.Blt(0, 0, nullptr, kPartBackground);
  screen.Blt(195, 1, nullptr, kPartBaseLayer);
  screen.BltKeyed(20, 120, &kSpriteRects[kSpriteBarLine], kPartSprites);
  screen.Blt(29, 150, &kSpriteRects[kSpriteWhiteNote], kPartSprites);
  screen.Blt(37, 170, &kSpriteRects[kSpriteBlueNote], kPartSprites);
  screen.Blt(180, 200, &kSpriteRects[kSpriteYellowNote], kPartSprites);
  DrawGlyphText(screen, "130.00", 6, 285, 259, GlyphCopy::kOpaque);
  DrawGlyphText(screen, " 60", 3, 433, 270, GlyphCopy::kOpaque);
}

// How many client pixels differ from the back surface; the first one is described in `first`.
int CountDifferences(const PixelImage& shot, POINT origin, const DDrawPixels& back, std::string* first) {
  int differences = 0;
  for (int y = 0; y < back.height; ++y) {
    for (int x = 0; x < back.width; ++x) {
      const std::uint32_t seen = shot.at(origin.x + x, origin.y + y);
      // The pitch counts bytes, so a quarter of it is the step between rows in pixels. With a
      // pitch of 1808 the step is 452, and (5, 2) lies at index 909.
      const std::uint32_t composed = back.pixels[static_cast<std::size_t>(y) * (back.pitchBytes / 4) + x];
      if (seen == composed) continue;
      // Later differences are counted but leave the text alone, so it names the topmost, leftmost
      // one of this screenshot.
      if (differences++ == 0) {
        char text[96];
        std::snprintf(text, sizeof text, "(%d, %d): screen %06X, back surface %06X", x, y, seen, composed);
        *first = text;
      }
    }
  }
  return differences;
}

TEST(RealWindow, ShowsThePresentedFramePixelForPixel) {
  Xvfb xvfb(800, 600);
  if (xvfb.display().empty()) GTEST_SKIP() << "Xvfb could not start, so there is no display to test on";
  // SDL reads both variables when its video part starts, so they are set ahead of the first window
  // call.
  setenv("DISPLAY", xvfb.display().c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  ASSERT_FALSE(UserIsHeadless()) << "SDL's x11 driver runs on " << xvfb.display();

  RegisterPlainWindowClass("Velmora_QX");
  const HWND window = CreateWindowExA(0, "Velmora_QX", "Velmora", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU,
                                      CW_USEDEFAULT, 0, CW_USEDEFAULT, 0, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  {
    // This scope destroys the CDDraw object before DestroyWindow removes the window it draws into.
    CDDraw screen;
    ASSERT_EQ(screen.Init(window, 60, 40, 452, 280), 0);
    EXPECT_EQ(screen.nScreenWidth, 800);
    EXPECT_EQ(screen.nScreenHeight, 600);
    ComposeFrame(screen);
    DDrawPixels back{};
    ASSERT_TRUE(DDrawGetPixels(screen.pBack, &back));
    POINT origin{0, 0};
    ClientToScreen(window, &origin);

    // The X server may show a frame a moment after it was presented: try a few frames.
    TempDir dir;
    const std::string path = (dir.path() / "screen.ppm").string();
    constexpr int kAttempts = 20;
    // Starting at -1 lets the loop run at least once, as 0 means a match.
    int differences = -1;
    std::string first;
    for (int attempt = 0; attempt < kAttempts && differences != 0; ++attempt) {
      // The view in `back` was taken once before the loop, so the comparison relies on presenting
      // leaving the back surface unchanged.
      ASSERT_EQ(screen.Present(), 0);
      Sleep(50);
      PixelImage shot;
      ASSERT_TRUE(Screenshot(xvfb.display(), path, shot)) << "ImageMagick's import took no screenshot";
      ASSERT_EQ(shot.width, 800);
      differences = CountDifferences(shot, origin, back, &first);
    }
    EXPECT_EQ(differences, 0) << "pixels of the window that differ from the back surface; first at " << first;
    EXPECT_TRUE(UserPresentsInSoftware()) << "Xvfb's GL draws on the processor, which SDL's software renderer beats";
  }
  DestroyWindow(window);
}

}  // namespace
