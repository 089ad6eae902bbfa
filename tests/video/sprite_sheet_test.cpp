// The built-in sprite sheet: every sprite rectangle holds its picture; the keyed bar line.
#include <gtest/gtest.h>

#include "platform/user32/resources.h"
#include "tests/video/screen_fixture.h"
#include "video/sprites.h"

namespace {

// Loads the built-in bitmaps into two parts of a live screen and checks their pixels as 0xRRGGBB
// values. The first test walks each sprite rectangle in the sheet, where magenta marks the space
// outside the cells and green the lines between them, so either colour inside a rectangle means
// its coordinates are off. The second draws the bar line with a colour key over the background and
// compares the whole back surface with a copy taken before.
constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kGrey = 0x808080;
constexpr std::uint32_t kMagenta = 0xFF00FF;
constexpr std::uint32_t kGreen = 0x00FF00;

// The start-up's parts 0 and 1, from the built-in bitmaps.
class BuiltInPictures : public ScreenTest {
 protected:
  // The order matters: the base fixture comes first, then Init, because parts are created through
  // the initialised screen.
  void SetUp() override {
    ScreenTest::SetUp();
    InitAtClient(0, 0);
    Load(111, 64, 48, kPartSprites);
    Load(112, 452, 280, kPartBackground);
  }
  // A failed assertion leaves just this function, but it also marks SetUp as fatally failed, so
  // the test body is not run. The part must exist before the bitmap is copied into it, and the
  // bitmap can go once copied.
  void Load(WORD id, int width, int height, int part) {
    HBITMAP bitmap = LoadBitmapA(nullptr, MAKEINTRESOURCEA(id));
    ASSERT_NE(bitmap, nullptr) << "bitmap " << id;
    ASSERT_EQ(screen->CreatePart(part, width, height), 0);
    ASSERT_EQ(screen->CopyBitmapToPart(bitmap, width, height, part), 0);
    DeleteObject(bitmap);
  }
};

TEST_F(BuiltInPictures, EverySpriteRectangleHoldsItsPicture) {
  const DDrawPixels sheet = Pixels(screen->pPart[kPartSprites]);
  const struct {
    int first;
    int last;
    std::uint32_t border;
    std::uint32_t inside;  // a colour the inside must contain
  } kinds[] = {
      {kSpriteDigit0, kSpritePoint, kBlack, kWhite},
      {kSpriteWhiteNote, kSpriteWhiteNote, kGrey, kWhite},
      {kSpriteBlueNote, kSpriteBlueNote, kGrey, 0x0000FF},
      {kSpriteRedNote, kSpriteRedNote, kGrey, 0xFF0000},
      {kSpriteYellowNote, kSpriteYellowNote, kGrey, 0xFFFF00},
  };
  for (const auto& kind : kinds) {
    // Relies on the sprite constants from kSpriteDigit0 to kSpritePoint being consecutive, as they
    // index kSpriteRects.
    for (int sprite = kind.first; sprite <= kind.last; ++sprite) {
      const RECT r = kSpriteRects[sprite];
      bool insideSeen = false;
      for (LONG y = r.top; y < r.bottom; ++y) {
        for (LONG x = r.left; x < r.right; ++x) {
          const std::uint32_t p = At(sheet, x, y);
          ASSERT_NE(p, kMagenta) << "sprite " << sprite << " reaches out of its cell at " << x << ", " << y;
          ASSERT_NE(p, kGreen) << "sprite " << sprite << " covers a cell line at " << x << ", " << y;
          // Right and bottom are exclusive in a RECT, so the last column and row are one less.
          const bool edge = x == r.left || x == r.right - 1 || y == r.top || y == r.bottom - 1;
          if (edge) EXPECT_EQ(p, kind.border) << "sprite " << sprite << " border at " << x << ", " << y;
          else insideSeen = insideSeen || p == kind.inside;
        }
      }
      // One pixel of the expected colour is enough, as the inside may hold other colours too.
      EXPECT_TRUE(insideSeen) << "sprite " << sprite;
    }
  }
  // The bar line has no border: its bottom row is white and the rows above are black.
  const RECT bar = kSpriteRects[kSpriteBarLine];
  for (LONG x = bar.left; x < bar.right; ++x) {
    for (LONG y = bar.top; y < bar.bottom; ++y) {
      EXPECT_EQ(At(sheet, x, y), y == bar.bottom - 1 ? kWhite : kBlack) << "bar line at " << x << ", " << y;
    }
  }
}

TEST_F(BuiltInPictures, AKeyedBarLineChangesOneRow) {
  ASSERT_EQ(screen->Blt(0, 0, nullptr, kPartBackground), DD_OK);
  const DDrawPixels back = Pixels(screen->pBack);
  // A copy is needed because `back` refers to the surface's own pixels, which the keyed blit
  // changes.
  const std::vector<std::uint32_t> before(back.pixels, back.pixels + back.width * back.height);
  ASSERT_EQ(screen->BltKeyed(20, 100, &kSpriteRects[kSpriteBarLine], kPartSprites), DD_OK);
  for (int y = 0; y < back.height; ++y) {
    for (int x = 0; x < back.width; ++x) {
      // The bar's rectangle is 62 by 4: columns 20 to 81, and row 100 + 3 = 103 for its white
      // bottom row. Its three black rows match the key and leave the background as it was.
      const bool barRow = y == 103 && x >= 20 && x < 82;
      const std::uint32_t expected = barRow ? kWhite : before[static_cast<std::size_t>(y) * back.width + x];
      ASSERT_EQ(At(back, x, y), expected) << "at " << x << ", " << y;
    }
  }
}

}  // namespace
