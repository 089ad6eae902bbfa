// Drawing the screen's parts: fills, missing parts, parts that cannot be created, empty layers, counter text.
#include <gtest/gtest.h>

#include "tests/video/screen_fixture.h"
#include "video/glyph_text.h"
#include "video/sprites.h"

namespace {

// Draws into the numbered surfaces of a headless screen and reads their pixels back. The fixture
// creates the screen, and each test then creates just the parts it needs, so the others can serve
// as missing ones. Surfaces are first painted in a colour the drawing under test would not leave,
// so both a change and the lack of one are visible. Return codes are checked alongside the pixels,
// because a missing target and a missing image are reported differently.
class DrawingTest : public ScreenTest {
 protected:
  void SetUp() override {
    // The base set-up creates the window that InitAtClient attaches the screen to, so it has to
    // run first.
    ScreenTest::SetUp();
    InitAtClient(10, 10);
  }

  // Every pixel of the surface equal to `value`?
  bool AllEqual(IDirectDrawSurface7* surface, std::uint32_t value) const {
    const DDrawPixels p = Pixels(surface);
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x)
        if (At(p, x, y) != value) return false;
    return true;
  }
};

TEST_F(DrawingTest, FillPartFillsExistingPartsOnly) {
  ASSERT_EQ(screen->CreatePart(kPartBaseLayer, 256, 256), 0);
  EXPECT_EQ(screen->FillPart(kPartBaseLayer, 0x00123456), DD_OK);
  EXPECT_TRUE(AllEqual(screen->pPart[kPartBaseLayer], 0x00123456));
  // Part 2 is a valid number that was not created, while -1 and the count lie just outside the
  // range on either side.
  for (const int missing : {2, -1, kPartCount}) EXPECT_EQ(screen->FillPart(missing, 0), 1) << "part " << missing;
}

TEST_F(DrawingTest, MissingPartsDrawNothing) {
  // Numbered pixels are all non-zero; the one at (0, 0) is 0x800000, the value looked for at the
  // end.
  Number(screen->pBack);
  const RECT glyph = kSpriteRects[kSpriteDigit3];
  EXPECT_NE(screen->Blt(0, 0, &glyph, kPartSprites), DD_OK);
  EXPECT_NE(screen->BltKeyed(0, 0, nullptr, 3), DD_OK);
  EXPECT_NE(screen->Blt(0, 0, nullptr, kPartCount), DD_OK);
  EXPECT_EQ(screen->CopyBitmapToPart(nullptr, 64, 48, 5), 1);
  const RECT area{0, 0, 256, 256};
  EXPECT_EQ(screen->DrawImageRect(nullptr, &area, &area, 2), 1);
  EXPECT_EQ(screen->DrawImageSlotRect(0, &area, &area, kPartOverlayLayer), 1);
  const DDrawPixels back = Pixels(screen->pBack);
  EXPECT_EQ(At(back, 0, 0), 0x800000u) << "the back surface is untouched";
}

TEST_F(DrawingTest, APartThatCannotBeCreatedIsReportedAndStaysMissing) {
  ASSERT_EQ(screen->CreatePart(kPartBaseLayer, 256, 256), 0);
  // The failure is armed after the first creation succeeded, so the second call has an old part to
  // release before it fails.
  DDrawFailNext(DDrawCall::kCreateSurface, DDERR_OUTOFMEMORY);
  EXPECT_EQ(screen->CreatePart(kPartBaseLayer, 256, 256), 1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "CreatePartsError");
  EXPECT_EQ(boxes[0].caption, "ERROR!");
  EXPECT_EQ(boxes[0].owner, window);
  EXPECT_EQ(screen->pPart[kPartBaseLayer], nullptr) << "the old part was released, no new one made";
  EXPECT_EQ(screen->FillPart(kPartBaseLayer, 0), 1);
}

TEST_F(DrawingTest, DrawingNoImageLeavesTheLayerBlack) {
  ASSERT_EQ(screen->CreatePart(kPartOverlayLayer, 256, 256), 0);
  const RECT area{0, 0, 256, 256};
  // White beforehand means that black afterwards comes from the draw call itself.
  screen->FillPart(kPartOverlayLayer, 0x00FFFFFF);
  // The result is 0 although there is no image, because the layer exists. The same call on a
  // missing part returns 1.
  EXPECT_EQ(screen->DrawImageRect(nullptr, &area, &area, kPartOverlayLayer), 0);
  EXPECT_TRUE(AllEqual(screen->pPart[kPartOverlayLayer], 0)) << "a null image";
  screen->FillPart(kPartOverlayLayer, 0x00FFFFFF);
  EXPECT_EQ(screen->DrawImageSlotRect(77, &area, &area, kPartOverlayLayer), 0);
  EXPECT_TRUE(AllEqual(screen->pPart[kPartOverlayLayer], 0)) << "an empty slot";
}

TEST_F(DrawingTest, CounterTextTakesOneCellPerCharacter) {
  // A sheet whose sprites are each filled with their own colour, sprite index + 1.
  ASSERT_EQ(screen->CreatePart(kPartSprites, 64, 48), 0);
  // Colours start at 1 so that sprite 0 also differs from a zero pixel.
  for (int sprite = 0; sprite < kSpriteCount; ++sprite) {
    DDBLTFX fx{};
    fx.dwSize = sizeof fx;
    fx.dwFillColor = static_cast<DWORD>(sprite + 1);
    ASSERT_EQ(screen->pPart[kPartSprites]->Blt(&kSpriteRects[sprite], nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
  }
  // A space and a minus sign use up a cell without drawing. The last text has seven characters but
  // a limit of six, so its seventh cell must stay untouched.
  const struct {
    const char* text;
    int maxChars;
    std::vector<int> cells;  // the sprite each cell shows, -1: untouched
  } cases[] = {
      {" 42", 3, {-1, kSpriteDigit4, kSpriteDigit2}},
      {"-1.50", 6, {-1, kSpriteDigit1, kSpritePoint, kSpriteDigit5, kSpriteDigit0, -1}},
      {"1000.00", 6, {kSpriteDigit1, kSpriteDigit0, kSpriteDigit0, kSpriteDigit0, kSpritePoint, kSpriteDigit0, -1}},
  };
  for (const auto& c : cases) {
    for (const GlyphCopy copy : {GlyphCopy::kOpaque, GlyphCopy::kKeyed}) {
      screen->FillPart(kPartBackground, 0);
      DDBLTFX clear{};
      clear.dwSize = sizeof clear;
      // This colour is far above the sprite numbers, so a cell that still shows it was not drawn
      // on.
      clear.dwFillColor = 0x00ABCDEF;
      screen->pBack->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &clear);
      DrawGlyphText(*screen, c.text, c.maxChars, 20, 30, copy);
      const DDrawPixels back = Pixels(screen->pBack);
      for (std::size_t i = 0; i < c.cells.size(); ++i) {
        // Cells advance by a fixed width whatever the character: the third one starts two cell
        // widths right of 20.
        const int x = 20 + static_cast<int>(i) * kGlyphCellWidth;
        const std::uint32_t expected = c.cells[i] < 0 ? 0x00ABCDEFu : static_cast<std::uint32_t>(c.cells[i] + 1);
        EXPECT_EQ(At(back, x, 30), expected) << '"' << c.text << "\" cell " << i;
        // The opposite corner is checked too, which catches a glyph copied at less than its full
        // cell size.
        EXPECT_EQ(At(back, x + kGlyphCellWidth - 1, 30 + kGlyphHeight - 1), expected)
            << '"' << c.text << "\" cell " << i;
      }
    }
  }
}

}  // namespace
