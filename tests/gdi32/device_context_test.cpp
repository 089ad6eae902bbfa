// Device contexts and objects: selection and deletion rules, BitBlt's copy and clipping, and
// bitmaps made from BMP files (where their pixels start, what is refused).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/gdi32/bmp_builder.h"

namespace {

// Picture colours are 0x00RRGGBB, so no copied pixel can equal this value. Wherever it survives on
// a canvas, nothing was drawn.
constexpr std::uint32_t kUntouched = 0xDEADBEEF;

// The file's bytes are gone when this returns, so the tests count on the bitmap not pointing into
// them. An empty `layout` means the defaults: 40-byte header, 8 bits, uncompressed, bottom-up. The
// caller deletes the bitmap.
HBITMAP BitmapOf(const Picture& picture, const BmpLayout& layout) {
  const std::string file = BuildBmp(picture, layout);
  return GdiCreateBitmapFromFile(file.data(), file.size());
}

// The bitmap's pixels, read back through a memory DC and BitBlt.
Picture PixelsOf(HBITMAP bitmap, int width, int height) {
  // `bitmap` must not be selected into another DC. SelectObject would then refuse it, and BitBlt
  // would read the memory DC's default one-pixel bitmap instead. No result is checked here, so
  // such a failure shows up as kUntouched pixels in the caller's comparison.
  HDC memory = CreateCompatibleDC(GetDC(nullptr));
  HGDIOBJ previous = SelectObject(memory, bitmap);
  Canvas canvas(width, height, kUntouched);
  BitBlt(canvas.dc(), 0, 0, width, height, memory, 0, 0, SRCCOPY);
  // Gives the bitmap back, so that the caller's DeleteObject is not refused because a DC still
  // holds it.
  SelectObject(memory, previous);
  DeleteDC(memory);
  return Picture{width, height, canvas.pixels()};
}

TEST(DeviceContexts, SelectObjectSwapsBitmapsAndDeleteObjectRefusesASelectedOne) {
  HDC screen = GetDC(nullptr);
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(GetDC(nullptr), screen);
  HDC first = CreateCompatibleDC(screen);
  HDC second = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = BitmapOf(IndexedPattern(4, 4, 2), {});
  ASSERT_NE(bitmap, nullptr);

  // Each step from here needs the state left by the one before: the bitmap goes into `first`,
  // comes out when `original` is put back, then goes into `second`. `original` has to be kept,
  // since selecting it again is how the test frees the bitmap without deleting `first`.
  HGDIOBJ original = SelectObject(first, bitmap);
  ASSERT_NE(original, nullptr) << "a new memory DC holds a default bitmap";
  EXPECT_EQ(SelectObject(second, bitmap), nullptr) << "a bitmap is selected into one DC at a time";
  EXPECT_EQ(DeleteObject(bitmap), FALSE) << "a selected bitmap cannot be deleted";
  EXPECT_EQ(SelectObject(first, original), bitmap) << "SelectObject returns the bitmap it replaces";
  EXPECT_NE(SelectObject(second, bitmap), nullptr) << "once given back, it may be selected elsewhere";
  EXPECT_EQ(DeleteDC(second), TRUE);
  EXPECT_EQ(DeleteObject(bitmap), TRUE) << "deleting the DC lets its bitmap go";

  // The handles below have already been deleted, so these calls must recognise a dead handle and
  // report failure. The failed selection leaves `first` holding `original`.
  EXPECT_EQ(DeleteObject(bitmap), FALSE) << "a deleted bitmap is no longer a handle";
  EXPECT_EQ(SelectObject(first, bitmap), nullptr);
  EXPECT_EQ(DeleteDC(first), TRUE);
  EXPECT_EQ(DeleteDC(first), FALSE);
  EXPECT_EQ(DeleteDC(screen), FALSE) << "the screen DC is released, not deleted";
  EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
}

TEST(DeviceContexts, StockBrushAndUnsupportedSelections) {
  HGDIOBJ brush = GetStockObject(BLACK_BRUSH);
  ASSERT_NE(brush, nullptr);
  EXPECT_EQ(GetStockObject(BLACK_BRUSH), brush);
  EXPECT_EQ(DeleteObject(brush), TRUE) << "deleting a stock object is ignored";
  EXPECT_EQ(GetStockObject(BLACK_BRUSH), brush);

  std::uint32_t pixel = 0;
  HDC pixels = GdiCreatePixelDC(&pixel, 1, 1, 4);
  HBITMAP bitmap = BitmapOf(IndexedPattern(2, 2, 2), {});
  EXPECT_EQ(SelectObject(pixels, bitmap), nullptr) << "only memory DCs take bitmaps";
  HDC memory = CreateCompatibleDC(nullptr);
  EXPECT_EQ(SelectObject(memory, brush), nullptr) << "brushes are not selectable here";
  DeleteDC(memory);
  DeleteDC(pixels);
  DeleteObject(bitmap);
}

TEST(DeviceContexts, PixelDCsNeedRealPixels) {
  std::uint32_t pixels[8] = {};
  // Each row breaks one rule and keeps the others. The pitch is in bytes, so two 4-byte pixels
  // need at least 8: a pitch of 4 holds one pixel, and 10 is long enough but ends halfway through
  // a third.
  const struct {
    const char* name;
    std::uint32_t* pixels;
    int width, height, pitchBytes;
  } kRefused[] = {
      {"no pixels", nullptr, 2, 2, 8},
      {"width 0", pixels, 0, 2, 8},
      {"negative height", pixels, 2, -1, 8},
      {"pitch shorter than a row", pixels, 2, 2, 4},
      {"pitch not whole pixels", pixels, 2, 2, 10},
  };
  for (const auto& c : kRefused) EXPECT_EQ(GdiCreatePixelDC(c.pixels, c.width, c.height, c.pitchBytes), nullptr) << c.name;
  // Two rows of 16 bytes take up exactly the 32 bytes of `pixels`. Each row has 8 bytes of picture
  // and 8 of padding.
  HDC padded = GdiCreatePixelDC(pixels, 2, 2, 16);
  EXPECT_NE(padded, nullptr) << "rows may be padded";
  DeleteDC(padded);
}

TEST(BitBltCopy, ConvertsTheBitmapsColoursAndClipsToBothSides) {
  const Picture picture = IndexedPattern(6, 5, 16);
  HBITMAP bitmap = BitmapOf(picture, {40, 4, BI_RGB, false, {}});
  HDC memory = CreateCompatibleDC(GetDC(nullptr));
  SelectObject(memory, bitmap);

  // `x` and `y` are on the canvas, `sx` and `sy` in the bitmap. In the case that starts at source
  // (-1, -2), canvas pixel (1, 2) gets bitmap pixel (0, 0). Columns 0 and 7 fall on source columns
  // -1 and 6, outside the 6-pixel width, and stay untouched.
  const struct {
    const char* name;
    int x, y, width, height, sx, sy;
  } kCases[] = {
      {"whole", 1, 1, 6, 5, 0, 0},
      {"part", 2, 0, 3, 2, 1, 2},
      {"off the target's top-left", -2, -1, 6, 5, 0, 0},
      {"off the target's bottom-right", 4, 3, 6, 5, 0, 0},
      {"source partly outside the bitmap", 0, 0, 8, 7, -1, -2},
      {"nothing left after clipping", 8, 0, 6, 5, 0, 0},
  };
  constexpr int kWidth = 8, kHeight = 6;
  for (const auto& c : kCases) {
    Canvas canvas(kWidth, kHeight, kUntouched);
    // Clipping is not a failure: the call must return TRUE even when no pixel is left to copy.
    ASSERT_EQ(BitBlt(canvas.dc(), c.x, c.y, c.width, c.height, memory, c.sx, c.sy, SRCCOPY), TRUE) << c.name;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        // Works backwards from each canvas pixel to the source pixel it should show. Going over
        // the whole canvas rather than the copied rectangle also catches pixels written outside
        // it.
        const int sx = c.sx + x - c.x, sy = c.sy + y - c.y;
        const bool copied = x >= c.x && y >= c.y && x < c.x + c.width && y < c.y + c.height && sx >= 0 && sy >= 0 &&
                            sx < picture.width && sy < picture.height;
        ASSERT_EQ(canvas.At(x, y), copied ? picture.At(sx, sy) : kUntouched)
            << c.name << ", pixel (" << x << ", " << y << ")";
      }
    }
  }
  // The DC goes first because it still holds the bitmap; in the other order DeleteObject would
  // refuse and the bitmap would stay alive.
  DeleteDC(memory);
  DeleteObject(bitmap);
}

TEST(BitBltCopy, RefusesWhatItCannotDo) {
  Canvas canvas(4, 4, kUntouched);
  HDC memory = CreateCompatibleDC(nullptr);
  HDC stale = CreateCompatibleDC(nullptr);
  DeleteDC(stale);
  EXPECT_EQ(BitBlt(canvas.dc(), 0, 0, 1, 1, memory, 0, 0, 0x00EE0086 /* SRCPAINT */), FALSE);
  EXPECT_EQ(BitBlt(canvas.dc(), 0, 0, -1, 1, memory, 0, 0, SRCCOPY), FALSE);
  EXPECT_EQ(BitBlt(GetDC(nullptr), 0, 0, 1, 1, memory, 0, 0, SRCCOPY), FALSE) << "the screen DC has no pixels here";
  EXPECT_EQ(BitBlt(canvas.dc(), 0, 0, 1, 1, stale, 0, 0, SRCCOPY), FALSE);
  // Shows that the refused calls above wrote nothing. It has to come before the successful copy,
  // which turns this pixel black.
  EXPECT_EQ(canvas.At(0, 0), kUntouched);
  EXPECT_EQ(BitBlt(canvas.dc(), 0, 0, 1, 1, memory, 0, 0, SRCCOPY), TRUE);
  EXPECT_EQ(canvas.At(0, 0), 0u) << "a memory DC's default bitmap is one black pixel";
  DeleteDC(memory);
}

TEST(StretchDIBitsCalls, RefuseBadArguments) {
  const std::string file = BuildBmp(IndexedPattern(4, 4, 2), {});
  Canvas canvas(4, 4, kUntouched);
  // `info` and `bits` point into `file`, which must stay alive and unchanged for all the calls
  // below. The info header follows the file header directly.
  const auto* info = reinterpret_cast<const BITMAPINFO*>(file.data() + kBmpFileHeaderBytes);
  const void* bits = file.data() + PixelOffsetOf(file);
  // The control case: these arguments are good and draw 4 rows. The calls below vary them, so a
  // refusal can be put down to what was changed.
  EXPECT_EQ(StretchDIBits(canvas.dc(), 0, 0, 4, 4, 0, 0, 4, 4, bits, info, DIB_RGB_COLORS, SRCCOPY), 4);
  EXPECT_EQ(StretchDIBits(canvas.dc(), 0, 0, 4, 4, 0, 0, 4, 4, bits, info, 1 /* DIB_PAL_COLORS */, SRCCOPY), GDI_ERROR);
  EXPECT_EQ(StretchDIBits(canvas.dc(), 0, 0, 4, 4, 0, 0, 4, 4, bits, info, DIB_RGB_COLORS, 0x00EE0086), GDI_ERROR);
  EXPECT_EQ(StretchDIBits(canvas.dc(), 0, 0, 4, 4, 0, 0, 4, 4, nullptr, info, DIB_RGB_COLORS, SRCCOPY), GDI_ERROR);
  EXPECT_EQ(StretchDIBits(canvas.dc(), 0, 0, 4, 4, 0, 0, 4, 4, bits, nullptr, DIB_RGB_COLORS, SRCCOPY), GDI_ERROR);
  EXPECT_EQ(StretchDIBits(canvas.dc(), 4, 0, -4, 4, 0, 0, 4, 4, bits, info, DIB_RGB_COLORS, SRCCOPY), GDI_ERROR)
      << "mirroring is not provided";
  // An empty destination is not an error: the result is 0 rows, not GDI_ERROR.
  EXPECT_EQ(StretchDIBits(canvas.dc(), 0, 0, 0, 4, 0, 0, 4, 4, bits, info, DIB_RGB_COLORS, SRCCOPY), 0);
  EXPECT_EQ(StretchDIBits(GetDC(nullptr), 0, 0, 4, 4, 0, 0, 4, 4, bits, info, DIB_RGB_COLORS, SRCCOPY), GDI_ERROR);
}

TEST(BitmapsFromFiles, PixelsStartAtTheFileHeadersOffsetWhenItIsSound) {
  const Picture picture = IndexedPattern(5, 3, 16);
  const std::string classic = BuildBmp(picture, {40, 8, BI_RGB, false, {}});
  const std::size_t offset = PixelOffsetOf(classic);
  // Puts `gap` filler bytes between the colour table and the pixels, then writes `pixelOffset`
  // into bytes 10 to 13, the file header's pixel offset, lowest byte first. The two are
  // independent, so the field can disagree with where the pixels are. A decoder that ignored a
  // valid offset would take the filler for pixels.
  const auto withOffset = [&](std::uint32_t pixelOffset, std::size_t gap) {
    std::string file = classic.substr(0, offset) + std::string(gap, '\x07') + classic.substr(offset);
    for (int i = 0; i < 4; ++i) file[10 + i] = static_cast<char>(pixelOffset >> (8 * i));
    return file;
  };
  // In the last three cases the field is unusable, and the pixels must be found straight after the
  // colour table instead. Offset 20 lies before byte 54, where the 40-byte info header ends.
  // 0xFFFFFF00 is far past the end, and would be -256 if read as a signed number.
  const struct {
    const char* name;
    std::string file;
  } kCases[] = {
      {"the classic layout", classic},
      {"a gap before the pixels, named by the offset", withOffset(static_cast<std::uint32_t>(offset + 6), 6)},
      {"offset 0: pixels after the colour table", withOffset(0, 0)},
      {"offset inside the header", withOffset(20, 0)},
      {"offset past the file", withOffset(0xFFFFFF00, 0)},
  };
  for (const auto& c : kCases) {
    HBITMAP bitmap = GdiCreateBitmapFromFile(c.file.data(), c.file.size());
    ASSERT_NE(bitmap, nullptr) << c.name;
    EXPECT_EQ(PixelsOf(bitmap, 5, 3).pixels, picture.pixels) << c.name;
    DeleteObject(bitmap);
  }
}

TEST(BitmapsFromFiles, RefuseFilesThatCannotHoldTheirPicture) {
  const std::string file = BuildBmp(IndexedPattern(5, 3, 16), {40, 8, BI_RGB, false, {}});
  std::string wrongMagic = file;
  wrongMagic[0] = 'X';
  std::string huge = file;
  // Bytes 18 and 22 start the width and the height. A row of 2^31 − 1 one-byte pixels is padded to
  // 2^31 bytes, and the picture to nearly 2^62, so a size computed in 32 bits would wrap and could
  // seem to fit the file.
  for (const std::size_t at : {18u, 22u}) huge.replace(at, 4, std::string("\xff\xff\xff\x7f", 4));  // 2^31 − 1 square
  // Rows of 5 one-byte pixels are stored as 8 bytes, so the file cut by one byte loses only
  // padding. It is refused all the same: the last row must be there in full.
  const struct {
    const char* name;
    std::string file;
  } kCases[] = {
      {"empty", ""},
      {"file header only", file.substr(0, 14)},
      {"not BM", wrongMagic},
      {"last row cut short", file.substr(0, file.size() - 1)},
      {"huge size", huge},
  };
  for (const auto& c : kCases) EXPECT_EQ(GdiCreateBitmapFromFile(c.file.data(), c.file.size()), nullptr) << c.name;
}

}  // namespace
