// The background image layer: source rows, pixels where the file puts them, damaged files, StretchRectTo.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "tests/support/temp_dir.h"
#include "tests/support/bmp_fields.h"
#include "tests/video/screen_fixture.h"

namespace {

// Sends bitmap files through the whole path from disk to surface: write the file, load it into an
// image slot, draw the slot onto a 256 by 256 layer, then read the layer's pixels. Well-formed
// files must give exact colours in the right rows. Damaged files are only required to finish the
// draw with the normal result, whatever they manage to show. A last test calls the image's own
// stretch function on the layer's device context.
constexpr int kLayer = kPartBaseLayer;

class ImageLayer : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    InitAtClient(0, 0);
    ASSERT_EQ(screen->CreatePart(kLayer, 256, 256), 0);
  }
  // Loads the file into slot 1 and draws src of it 1:1 at the layer's top-left.
  int Draw(const std::string& file, const RECT& src) {
    // The load result is not checked, because damaged files may be refused. The slot is then
    // empty, and drawing an empty slot onto an existing layer still reports 0.
    const std::string path = dir.Write("image.bmp", file).string();
    screen->LoadBmp(path.c_str(), 1);
    // The target has the source's size and starts at (0, 0), so source pixels are not scaled.
    const RECT dst{0, 0, src.right - src.left, src.bottom - src.top};
    return screen->DrawImageSlotRect(1, &dst, &src, kLayer);
  }
  std::uint32_t Layer(int x, int y) const { return At(Pixels(screen->pPart[kLayer]), x, y); }

  TempDir dir;
};

std::string GreyTable() {
  std::string table;
  // A table entry is blue, green, red and a zero byte; equal colour bytes make index i the grey
  // level i.
  for (int i = 0; i < 256; ++i) table += std::string(3, static_cast<char>(i)) + '\0';
  return table;
}

TEST_F(ImageLayer, SourceRowsCountFromTheBottomOfTheImage) {
  // 256 × 300, 8 bits; the row r from the top has grey level r for r < 256, 255 below.
  RawBmpFields fields;
  fields.width = 256;
  fields.height = 300;
  fields.bitCount = 8;
  fields.table = GreyTable();
  // File row 0 is 299 rows from the top and gets grey 255, while file row 299 is the top row and
  // gets 0. A row of 256 one-byte pixels is a multiple of four and needs no padding.
  for (int fileRow = 0; fileRow < 300; ++fileRow) {  // bottom-up: the first row is the bottom one
    const int fromTop = 299 - fileRow;
    fields.pixels += std::string(256, static_cast<char>(fromTop < 256 ? fromTop : 255));
  }
  // Source y is measured from the image's bottom, so 44 to 300 selects the upper 256 of the 300
  // rows. Measured from the top, the layer would begin at grey 44 instead of 0.
  ASSERT_EQ(Draw(MakeBmp(fields), RECT{0, 44, 256, 300}), 0);
  for (int y = 0; y < 256; ++y) {
    // The multiplication copies the level into all three colour bytes: row 5 becomes 0x050505.
    const std::uint32_t grey = static_cast<std::uint32_t>(y) * 0x010101u;
    ASSERT_EQ(Layer(0, y), grey) << "layer row " << y << " is the image's row " << y << " from the top";
    ASSERT_EQ(Layer(255, y), grey) << "layer row " << y;
  }
}

TEST_F(ImageLayer, PixelsComeFromWhereTheFileSaysTheyAre) {
  // Two by two, bottom-up: bottom row red, green; top row blue, white.
  const std::string rgbRows = std::string("\x00\x00\xFF\x00\xFF\x00\x00\x00", 8) +
                              std::string("\xFF\x00\x00\xFF\xFF\xFF\x00\x00", 8);
  // Two pixels take six bytes and are padded to eight, since bitmap rows end on a four-byte
  // boundary.
  RawBmpFields classic;
  classic.pixels = rgbRows;
  RawBmpFields v5 = classic;
  v5.headerBytes = 124;
  RawBmpFields gapped = classic;
  gapped.gap = std::string(10, '\x55');
  RawBmpFields indexed;
  indexed.bitCount = 8;
  // A short table moves the pixels forward: they start at 54 + 16 = 70. Assuming 256 entries would
  // look far past the end of this file.
  indexed.colourCount = 4;
  indexed.table = std::string("\x00\x00\xFF\x00\x00\xFF\x00\x00\xFF\x00\x00\x00\xFF\xFF\xFF\x00", 16);
  indexed.pixels = std::string("\x00\x01\x00\x00\x02\x03\x00\x00", 8);
  RawBmpFields indexedV5 = indexed;
  // The palette now starts at 14 + 108 = 122, so a fixed offset of 54 would read header fields as
  // colours.
  indexedV5.headerBytes = 108;
  const struct {
    const char* name;
    RawBmpFields fields;
  } cases[] = {
      {"40-byte header, 24 bits", classic},
      {"124-byte header, 24 bits", v5},
      {"bytes between header and pixels", gapped},
      {"40-byte header, 8 bits, 4 colours", indexed},
      {"108-byte header, 8 bits, 4 colours", indexedV5},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(Draw(MakeBmp(c.fields), RECT{0, 0, 2, 2}), 0) << c.name;
    // The file stores its bottom row first, so the second stored row, blue and white, appears at
    // the top of the layer.
    EXPECT_EQ(Layer(0, 0), 0x0000FFu) << c.name;
    EXPECT_EQ(Layer(1, 0), 0xFFFFFFu) << c.name;
    EXPECT_EQ(Layer(0, 1), 0xFF0000u) << c.name;
    EXPECT_EQ(Layer(1, 1), 0x00FF00u) << c.name;
  }
}

TEST_F(ImageLayer, DamagedFilesDrawAtMostWhatTheyHold) {
  // Starts from a valid 16 by 16 image with 256 pixel bytes and applies one case's damage, so
  // whatever the case shows comes from that change.
  const auto with = [](auto change) {
    RawBmpFields fields;
    fields.width = 16;
    fields.height = 16;
    fields.bitCount = 8;
    fields.table = GreyTable();
    fields.pixels = std::string(256, '\x80');
    change(fields);
    return MakeBmp(fields);
  };
  // The sizes are cut at awkward places: 40 bytes is two and a half rows of 16, and 17 bytes is
  // one row plus a single pixel.
  const struct {
    const char* name;
    std::string file;
  } cases[] = {
      {"huge dimensions", with([](RawBmpFields& s) { s.width = INT_MAX; s.height = INT_MAX; })},
      {"huge negative height", with([](RawBmpFields& s) { s.height = INT_MIN; })},
      {"zero width", with([](RawBmpFields& s) { s.width = 0; })},
      {"zero height", with([](RawBmpFields& s) { s.height = 0; })},
      {"colour count past the file", with([](RawBmpFields& s) { s.colourCount = 0x40000000; s.pixelOffset = 0; })},
      {"truncated rows", with([](RawBmpFields& s) { s.pixels.resize(40); })},
      {"no pixels at all", with([](RawBmpFields& s) { s.pixels.clear(); })},
      {"top-down, truncated", with([](RawBmpFields& s) { s.height = -16; s.pixels.resize(17); })},
      {"0 bits per pixel", with([](RawBmpFields& s) { s.bitCount = 0; })},
      {"2 bits per pixel", with([](RawBmpFields& s) { s.bitCount = 2; })},
      {"64 bits per pixel", with([](RawBmpFields& s) { s.bitCount = 64; })},
      {"RLE8 run past the image",
       with([](RawBmpFields& s) { s.compression = 1; s.pixels = std::string("\xFF\x07\xFF\x07\x00\x01", 6); })},
      {"RLE8 literal past the data",
       with([](RawBmpFields& s) { s.compression = 1; s.pixels = std::string("\x00\xFF\x01\x02", 4); })},
      {"RLE8 delta past the image",
       with([](RawBmpFields& s) { s.compression = 1; s.pixels = std::string("\x00\x02\xFF\xFF\x02\x05", 6); })},
      {"RLE4 run past the image", with([](RawBmpFields& s) {
         s.compression = 2;
         s.bitCount = 4;
         // Four-bit pixels can address 16 colours, and 16 entries of four bytes make 64.
         s.table.resize(64);
         // A run length of 0xFF asks for 255 pixels in a row that holds 16.
         s.pixels = "\xFF\x12\xFF\x34";
       })},
      {"bit fields without masks", with([](RawBmpFields& s) {
         s.compression = 3;
         s.bitCount = 16;
         s.table.clear();
         s.pixels.resize(4);
       })},
      {"12-byte header, truncated table", with([](RawBmpFields& s) {
         s.headerBytes = 12;
         // 30 bytes hold only ten of the three-byte entries that an 8-bit image can refer to.
         s.table.resize(30);
         s.pixels.clear();
       })},
  };
  const RECT whole{0, 0, 256, 256};
  for (const auto& c : cases) {
    EXPECT_EQ(Draw(c.file, whole), 0) << c.name << ": the layer exists, so the draw reports 0";
    // Both rectangles overhang on all four sides and differ in size, 500 against 350 pixels, so
    // clipping and scaling happen together. Slot 1 still holds whatever the draw above loaded.
    const RECT past{-100, -100, 400, 400};
    const RECT dst{-50, -50, 300, 300};
    EXPECT_EQ(screen->DrawImageSlotRect(1, &dst, &past, kLayer), 0) << c.name;
  }
}

TEST_F(ImageLayer, StretchRectToNeedsBothRectangles) {
  RawBmpFields fields;
  fields.pixels = std::string(16, '\x10');
  const std::string path = dir.Write("small.bmp", MakeBmp(fields)).string();
  ASSERT_EQ(screen->LoadBmp(path.c_str(), 2), 0);
  HDC dc = nullptr;
  // The context borrowed from the layer is handed back at the end, before the fixture's teardown
  // deletes the screen.
  ASSERT_EQ(screen->pPart[kLayer]->GetDC(&dc), DD_OK);
  const RECT rect{0, 0, 2, 2};
  EXPECT_EQ(screen->pImage[2]->StretchRectTo(dc, nullptr, &rect), 1);
  EXPECT_EQ(screen->pImage[2]->StretchRectTo(dc, &rect, nullptr), 1);
  // The same context and image succeed once both rectangles are given, so the two refusals above
  // come from the null pointers alone.
  EXPECT_EQ(screen->pImage[2]->StretchRectTo(dc, &rect, &rect), 0);
  screen->pPart[kLayer]->ReleaseDC(dc);
}

}  // namespace
