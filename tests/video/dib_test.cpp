// CDIB loading from BMP files, Clear, and CDDraw's image slots.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/support/bmp_fields.h"
#include "video/dib.h"
#include "video/screen.h"

namespace {

// Marks a null pointer. As -1 is no valid offset, it cannot be mistaken for a pointer to the first
// byte of the file, which gives 0.
constexpr long kNone = -1;

// Turns a pointer into the loaded file into its distance from pData, so the cases can state plain
// file offsets. A null p is caught before the subtraction.
long OffsetOf(const CDIB& dib, const BYTE* p) { return p == nullptr ? kNone : static_cast<long>(p - dib.pData); }

std::string Bytes(std::size_t n, char c = '\x11') { return std::string(n, c); }

// Also used for 24-bit files, with tableEntries 0. pixelBytes is independent of the width and
// height, so the caller works out the padded rows: 2 pixels of 24 bits take 6 bytes, padded to 8,
// so two rows need 16.
RawBmpFields Indexed(std::uint16_t bits, int tableEntries, std::size_t pixelBytes) {
  RawBmpFields fields;
  fields.bitCount = bits;
  fields.table = MakeTable(tableEntries);
  fields.pixels = Bytes(pixelBytes);
  return fields;
}

TEST(CDIBLoadFile, FindsTheTableAndThePixels) {
  // The loader has to compute the pixel position itself: 14 + 40 bytes of headers and 256 entries
  // of 4 bytes give 1078.
  RawBmpFields eightBitComputed = Indexed(8, 256, 8);
  eightBitComputed.pixelOffset = 0;  // missing: the pixels follow the full table
  // The 12-byte header goes with 3-byte table entries, so the pixels start at 26 + 256 * 3 = 794.
  // A width of 300 does not fit in one byte, and two rows of 300 make the 600 pixel bytes.
  RawBmpFields core = Indexed(8, 0, 600);
  core.headerBytes = 12;
  core.table = MakeTable(256, 3);
  core.width = 300;
  RawBmpFields v5Bitfields;
  v5Bitfields.headerBytes = 124;
  v5Bitfields.bitCount = 32;
  v5Bitfields.compression = 3;  // BI_BITFIELDS; the masks are inside the long header
  v5Bitfields.pixels = Bytes(16);
  RawBmpFields v5Indexed = Indexed(8, 256, 4);
  v5Indexed.headerBytes = 124;
  RawBmpFields infoBitfields;
  infoBitfields.bitCount = 16;
  infoBitfields.compression = 3;
  // The explicit length is needed because the literal holds zero bytes, the first one at its very
  // start. The 12 bytes follow the 40-byte header, so the pixels start at 54 + 12 = 66.
  infoBitfields.masks = std::string("\x00\xF8\x00\x00\xE0\x07\x00\x00\x1F\x00\x00\x00", 12);
  infoBitfields.pixels = Bytes(8);
  infoBitfields.pixelOffset = 0;
  // The table ends at 1078 and the 16 extra bytes move the pixels to 1094, so the stored offset
  // must win over a computed one.
  RawBmpFields gap = Indexed(8, 256, 4);
  gap.gap = Bytes(16, '\0');
  // An offset of 30 points into the 54 header bytes. It must be ignored for the computed position,
  // 54 + 16 * 4 = 118; the offset past the end of the file below gets the same answer.
  RawBmpFields offsetInHeader = Indexed(4, 16, 4);
  offsetInHeader.pixelOffset = 30;
  RawBmpFields offsetPastFile = Indexed(4, 16, 4);
  offsetPastFile.pixelOffset = 5000;
  RawBmpFields topDown = Indexed(4, 16, 4);
  topDown.height = -2;

  // palette and bits are offsets from the start of the file, and kNone means that pPalette must be
  // null. The first case ends right after its headers and still loads, with both pointers at the
  // file's end, 54.
  const struct {
    const char* name;
    std::string file;
    long palette;
    long bits;
    int width;
    int height;
  } cases[] = {
      {"54 bytes, 8 bits, nothing after the header", MakeBmp(Indexed(8, 0, 0)), 54, 54, 2, 2},
      {"8 bits, colour count 0, no pixel offset", MakeBmp(eightBitComputed), 54, 1078, 2, 2},
      {"4 bits, colour count 0", MakeBmp(Indexed(4, 16, 4)), 54, 118, 2, 2},
      {"24 bits", MakeBmp(Indexed(24, 0, 16)), kNone, 54, 2, 2},
      {"12-byte header, 8 bits", MakeBmp(core), 26, 794, 300, 2},
      {"124-byte header, 32-bit bit fields", MakeBmp(v5Bitfields), kNone, 138, 2, 2},
      {"124-byte header, 8 bits", MakeBmp(v5Indexed), 138, 1162, 2, 2},
      {"40-byte header with masks, no pixel offset", MakeBmp(infoBitfields), kNone, 66, 2, 2},
      {"a gap before the pixels", MakeBmp(gap), 54, 1094, 2, 2},
      {"pixel offset inside the headers", MakeBmp(offsetInHeader), 54, 118, 2, 2},
      {"pixel offset past the file", MakeBmp(offsetPastFile), 54, 118, 2, 2},
      {"top-down rows", MakeBmp(topDown), 54, 118, 2, -2},
  };
  TempDir dir;
  for (const auto& c : cases) {
    const std::string path = dir.Write("image.bmp", c.file).string();
    CDIB dib;
    // A failed load ends the whole test, later cases included, since the offsets below mean
    // nothing without loaded data.
    ASSERT_EQ(dib.LoadFile(path.c_str()), 0) << c.name;
    EXPECT_EQ(dib.nSize, c.file.size()) << c.name;
    EXPECT_EQ(std::string(dib.szName), path) << c.name;
    EXPECT_EQ(OffsetOf(dib, reinterpret_cast<BYTE*>(dib.pInfoHeader)), 14) << c.name;
    EXPECT_EQ(OffsetOf(dib, dib.pPalette), c.palette) << c.name;
    EXPECT_EQ(OffsetOf(dib, dib.pBits), c.bits) << c.name;
    EXPECT_EQ(dib.GetWidth(), c.width) << c.name;
    EXPECT_EQ(dib.GetHeight(), c.height) << c.name;
  }
}

TEST(CDIBLoadFile, FillsInTheColourCountOfAFullTable) {
  TempDir dir;
  const std::string path = dir.Write("four.bmp", MakeBmp(Indexed(4, 16, 4))).string();
  CDIB dib;
  ASSERT_EQ(dib.LoadFile(path.c_str()), 0);
  DWORD colours = 0;
  // The colour count is at byte 32 of the 40-byte header, which starts at 14, hence 46. Copying
  // avoids reading a DWORD through a pointer that may not be aligned.
  std::memcpy(&colours, dib.pData + 46, sizeof colours);
  EXPECT_EQ(colours, 16u) << "drawing reads the table's size from the header";
}

TEST(CDIBLoadFile, RefusesWhatIsNoBitmap) {
  std::string wrongMagic = MakeBmp(Indexed(24, 0, 16));
  wrongMagic[0] = 'M';
  wrongMagic[1] = 'B';
  RawBmpFields tinyHeader = Indexed(24, 0, 16);
  tinyHeader.headerBytes = 11;
  tinyHeader.pixels = Bytes(64);  // keeps the file above 54 bytes
  RawBmpFields tooWide = Indexed(24, 0, 16);
  tooWide.width = kDibMaxSidePixels + 1;
  RawBmpFields tooTall = Indexed(24, 0, 16);
  // A negative height means top-down rows, so the limit has to hold for the magnitude and not just
  // for positive values.
  tooTall.height = -(kDibMaxSidePixels + 1);
  RawBmpFields headerPastFile = Indexed(24, 0, 16);
  headerPastFile.headerBytes = 40;
  std::string longHeader = MakeBmp(headerPastFile);
  // Changes only the low byte of the little-endian header size, from 40 to 127. The headers would
  // then end at 14 + 127 = 141 in a file of 54 + 16 = 70 bytes.
  longHeader[14] = '\x7F';  // header size 127: longer than the 70 bytes after the file header
  // The 53-byte case is the smallest file accepted by the test above less its last byte, so the
  // two together pin the size limit.
  const struct {
    const char* name;
    std::string file;
  } cases[] = {
      {"53 bytes", MakeBmp(Indexed(8, 0, 0)).substr(0, 53)},
      {"empty", ""},
      {"wrong magic", wrongMagic},
      {"header size 11", MakeBmp(tinyHeader)},
      {"header size past the end of the file", longHeader},
      {"wider than any sheet of #BGA cuts", MakeBmp(tooWide)},
      {"taller, top-down", MakeBmp(tooTall)},
  };
  TempDir dir;
  for (const auto& c : cases) {
    const std::string path = dir.Write("bad.bmp", c.file).string();
    CDIB dib;
    EXPECT_EQ(dib.LoadFile(path.c_str()), 1) << c.name;
    // Failure must leave the object empty as well as return 1.
    EXPECT_EQ(dib.pData, nullptr) << c.name;
    EXPECT_EQ(dib.pBits, nullptr) << c.name;
    EXPECT_EQ(dib.szName[0], '\0') << c.name;
  }
  CDIB dib;
  // On Linux a directory can be opened for reading and fails only when read, so this takes another
  // path than the missing file below.
  EXPECT_EQ(dib.LoadFile(dir.path().string().c_str()), 1) << "a directory";
  EXPECT_EQ(dib.LoadFile((dir.path() / "missing.bmp").string().c_str()), 1);
  EXPECT_EQ(dib.LoadFile(nullptr), 1);
}

TEST(CDIB, ClearLeavesNothingToDraw) {
  TempDir dir;
  const std::string path = dir.Write("a.bmp", MakeBmp(Indexed(24, 0, 16))).string();
  const std::string bad = dir.Write("b.bmp", "BM").string();
  std::vector<std::uint32_t> pixels(4);
  HDC dc = GdiCreatePixelDC(pixels.data(), 2, 2, 8);
  const RECT rect{0, 0, 2, 2};
  CDIB dib;
  ASSERT_EQ(dib.LoadFile(path.c_str()), 0);
  dib.Clear();
  EXPECT_EQ(dib.StretchRectTo(dc, &rect, &rect), 1);
  EXPECT_EQ(dib.GetWidth(), 0);
  // Shows that a cleared object can load again, and gives the failing load after it an image to
  // lose.
  ASSERT_EQ(dib.LoadFile(path.c_str()), 0);
  EXPECT_EQ(dib.LoadFile(bad.c_str()), 1);
  EXPECT_EQ(dib.StretchRectTo(dc, &rect, &rect), 1) << "a failed reload keeps nothing of the first file";
  DeleteDC(dc);
}

TEST(CDDrawLoadBmp, ReplacesTheSlotAndEmptiesItOnFailure) {
  TempDir dir;
  const std::string small = dir.Write("images/small.bmp", MakeBmp(Indexed(24, 0, 16))).string();
  RawBmpFields wideSpec = Indexed(24, 0, 32);
  wideSpec.width = 4;
  dir.Write("images/wide.bmp", MakeBmp(wideSpec));
  const std::string broken = dir.Write("images/broken.bmp", "BM?").string();
  CDDraw screen;
  EXPECT_EQ(screen.LoadBmp(small.c_str(), 1295), 0);
  // Stops the test before the next line would follow a null pointer.
  ASSERT_NE(screen.pImage[1295], nullptr);
  EXPECT_EQ(screen.pImage[1295]->GetWidth(), 2);
  // A chart's name: Windows separators and another case.
  const std::string chartName = dir.path().string() + "\\IMAGES\\Wide.BMP";
  // Must find images/wide.bmp although the separators and the case of both directory and file
  // differ. The width going from 2 to 4 shows that the slot's image was replaced.
  EXPECT_EQ(screen.LoadBmp(chartName.c_str(), 1295), 0);
  ASSERT_NE(screen.pImage[1295], nullptr);
  EXPECT_EQ(screen.pImage[1295]->GetWidth(), 4);
  EXPECT_EQ(screen.LoadBmp(broken.c_str(), 1295), 1);
  EXPECT_EQ(screen.pImage[1295], nullptr) << "a failed load leaves the slot empty, not holding the old image";
  // The first index past the end is refused. The same file loaded above, so the index alone is the
  // cause.
  EXPECT_EQ(screen.LoadBmp(small.c_str(), kObjectIdCount), 1);
  EXPECT_EQ(screen.LoadBmp(small.c_str(), 7), 0);
  EXPECT_EQ(screen.FreeImage(7), 0);
  EXPECT_EQ(screen.pImage[7], nullptr);
  EXPECT_EQ(screen.FreeImage(7), 0) << "freeing an empty slot does nothing";
}

}  // namespace
