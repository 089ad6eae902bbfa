// Every bit depth, header form and compression that StretchDIBits reads, drawn 1:1 and
// compared pixel by pixel with ImageMagick's decoding of the same file.
#include <gtest/gtest.h>

#include <string>

#include "tests/gdi32/bmp_builder.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr std::uint32_t kUntouched = 0xDEADBEEF;  // no decoded pixel has a top byte

// Odd sizes, so rows need padding and nibble and bit rows end mid-byte.
constexpr int kWidth = 37;
constexpr int kHeight = 23;

// A failed ASSERT leaves only this function, not the test that called it, so the caller's loop
// goes on to the remaining layouts. `what` names the layout in each message.
void ExpectDrawnAsReference(const std::string& file, const std::string& what) {
  // An unreadable file gives an empty picture, whose width of 0 fails the next check. Without
  // those size checks, At would index past the end of its pixels.
  const Picture reference = ReferenceDecode(file);
  ASSERT_EQ(reference.width, kWidth) << what << ": ImageMagick could not read the file";
  ASSERT_EQ(reference.height, kHeight) << what;
  Canvas canvas(kWidth, kHeight, kUntouched);
  ASSERT_EQ(DrawFile(canvas.dc(), file, 0, 0, kWidth, kHeight, 0, 0, kWidth, kHeight), kHeight) << what;
  int wrong = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (canvas.At(x, y) == reference.At(x, y)) continue;
      // Only the first three differing pixels are described, because a wrong layout can spoil all
      // 851. Counting continues for the total reported below.
      if (++wrong <= 3) {
        ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ") is 0x" << std::hex << canvas.At(x, y)
                      << ", ImageMagick reads 0x" << reference.At(x, y);
      }
    }
  }
  EXPECT_EQ(wrong, 0) << what << ": pixels that differ from ImageMagick's decoding";
}

struct LayoutCase {
  const char* name;
  BmpLayout layout;
};

// Fields are header bytes, bit count, compression, top-down and masks. At 37 pixels a 1-bit row
// fills 5 bytes and is padded to 8, a 4-bit row goes from 19 to 20, and a 24-bit row from 111 to
// 112.
const LayoutCase kLayouts[] = {
    {"1 bit", {40, 1, BI_RGB, false, {}}},
    {"4 bits", {40, 4, BI_RGB, false, {}}},
    {"8 bits", {40, 8, BI_RGB, false, {}}},
    {"8 bits, top-down", {40, 8, BI_RGB, true, {}}},
    {"8 bits, 108-byte header", {108, 8, BI_RGB, false, {}}},
    {"RLE8", {40, 8, BI_RLE8, false, {}}},
    {"RLE4", {40, 4, BI_RLE4, false, {}}},
    {"16 bits, 5-5-5", {40, 16, BI_RGB, false, {}}},
    {"16 bits, 5-6-5 masks after the header", {40, 16, BI_BITFIELDS, false, {0xF800, 0x07E0, 0x001F}}},
    {"16 bits, 5-5-5 masks in a 124-byte header", {124, 16, BI_BITFIELDS, false, {0x7C00, 0x03E0, 0x001F}}},
    {"24 bits", {40, 24, BI_RGB, false, {}}},
    {"24 bits, top-down, 124-byte header", {124, 24, BI_RGB, true, {}}},
    {"32 bits", {40, 32, BI_RGB, false, {}}},
    {"32 bits, masks in a 108-byte header, red lowest", {108, 32, BI_BITFIELDS, false, {0xFF, 0xFF00, 0xFF0000}}},
    {"1 bit, 12-byte header", {12, 1, BI_RGB, false, {}}},
    {"4 bits, 12-byte header", {12, 4, BI_RGB, false, {}}},
    {"8 bits, 12-byte header", {12, 8, BI_RGB, false, {}}},
    {"24 bits, 12-byte header", {12, 24, BI_RGB, false, {}}},
};

TEST(StretchDIBitsDecoding, MatchesImageMagickForEveryLayout) {
  for (const LayoutCase& c : kLayouts) {
    const int bits = c.layout.bitCount;
    // Indexed layouts cannot hold Gradient's 851 different colours. One bit allows 2 colours and
    // four bits 16; the 8-bit layouts use 16 as well.
    const Picture picture = bits <= 8 ? IndexedPattern(kWidth, kHeight, bits == 1 ? 2 : 16) : Gradient(kWidth, kHeight);
    // The drawing is compared with ImageMagick's reading of the file, not with `picture`, since
    // 16-bit layouts have already dropped each channel's low bits.
    ExpectDrawnAsReference(BuildBmp(picture, c.layout), c.name);
  }
}

// Files as an image tool writes them, rather than as our fixture writer does.
TEST(StretchDIBitsDecoding, MatchesImageMagickForFilesItWrites) {
  const struct {
    const char* name;
    const char* options;
  } kWritten[] = {
      {"palette, 40-byte header", "-type palette bmp3:"},
      {"palette, RLE8", "-type palette -compress RLE bmp3:"},
      {"true colour, 124-byte header", "-type truecolor bmp:"},
      {"12-byte header", "-type truecolor bmp2:"},
  };
  TempDir dir;
  const std::string source = dir.Write("source.bmp", BuildBmp(IndexedPattern(kWidth, kHeight, 16), {})).string();
  // Every round overwrites the same written.bmp. std::system waits for the command to end, so the
  // file is complete before it is read.
  for (const auto& w : kWritten) {
    const std::string written = (dir.path() / "written.bmp").string();
    // The options end in a format prefix that joins the quoted path, as in
    // bmp3:'/tmp/x/written.bmp'. The prefix picks the BMP version, which the .bmp extension alone
    // would not.
    const std::string command = std::string(VELMORA_CONVERT) + " '" + source + "' " + w.options + "'" + written + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(written, std::ios::binary);
    ExpectDrawnAsReference(std::string(std::istreambuf_iterator<char>(in), {}), w.name);
  }
}

}  // namespace
