// Damaged and hostile bitmaps: StretchDIBitsBounded either refuses them (GDI_ERROR) or draws
// what the bytes hold, and never reads past them (the sanitizer build checks that: every
// buffer here is allocated at exactly its size).
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "tests/gdi32/bmp_builder.h"

namespace {

// Headers, colour tables and pixel bytes, made by hand or cut from files of BuildBmp, are drawn
// onto a canvas prefilled with kUntouched, and the returned row count and the canvas pixels are
// compared with what the bytes can supply. Header and Bytes make raw headers for Draw, which
// passes header and pixels as separate buffers; DrawFile takes a whole file instead. The fill has
// a non-zero top byte, which no colour of the test pictures has, so a pixel still equal to it
// counts as not drawn.
constexpr std::uint32_t kUntouched = 0xDEADBEEF;

// `bytes` copied into an allocation of exactly their size.
class ExactBytes {
 public:
  // A std::string keeps a terminator and often spare capacity behind its contents, where a small
  // overrun would go unnoticed; this array ends at the last byte. Empty input gives a zero-length
  // array, whose pointer must not be read.
  explicit ExactBytes(const std::string& bytes) : size_(bytes.size()), data_(new std::uint8_t[bytes.size()]) {
    std::copy(bytes.begin(), bytes.end(), data_.get());
  }
  const std::uint8_t* data() const { return data_.get(); }
  std::size_t size() const { return size_; }

 private:
  std::size_t size_;
  std::unique_ptr<std::uint8_t[]> data_;
};

// Fields not set here stay zero, among them biClrUsed, which for an indexed bitmap stands for the
// full table of 2^bitCount colours. A negative height means the top row comes first.
BITMAPINFOHEADER Header(LONG width, LONG height, WORD bitCount, DWORD compression) {
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = bitCount;
  header.biCompression = compression;
  return header;
}

std::string Bytes(const BITMAPINFOHEADER& header) { return std::string(reinterpret_cast<const char*>(&header), sizeof header); }

// Source and destination rectangles are equal, so nothing is scaled. Width and height are those of
// the drawn area and may differ from the header's.
int Draw(HDC dc, const std::string& info, const std::string& bits, int width, int height) {
  const ExactBytes infoBytes(info), bitBytes(bits);
  return StretchDIBitsBounded(dc, 0, 0, width, height, 0, 0, width, height, bitBytes.data(), bitBytes.size(),
                              reinterpret_cast<const BITMAPINFO*>(infoBytes.data()), infoBytes.size(), DIB_RGB_COLORS,
                              SRCCOPY);
}

TEST(BadBitmapHeaders, AreRefused) {
  // The 200 extra bytes make 240 in all, more than any size asked for below, so the size field
  // alone is wrong; the case of 124 is then cut to 100 bytes to make the header outrun its buffer.
  const auto withSize = [](DWORD size) {
    BITMAPINFOHEADER header = Header(4, 4, 8, BI_RGB);
    header.biSize = size;
    return Bytes(header) + std::string(200, '\0');
  };
  // The 12-byte headers hold zero bytes, so their length must be given or the string would end at
  // the first one. After the 4-byte size come 16-bit fields: 4, 4, 1 and 0x10 are width, height,
  // planes and bit count. The 768 bytes are a full table of 256 three-byte colours.
  const struct {
    const char* name;
    std::string info;
  } kCases[] = {
      {"header size 0", withSize(0)},
      {"header size 11", withSize(11)},
      {"header size 39", withSize(39)},
      {"header size 64", withSize(64)},
      {"header size larger than the bytes", withSize(124).substr(0, 100)},
      {"header cut short", Bytes(Header(4, 4, 8, BI_RGB)).substr(0, 39)},
      {"width 0", Bytes(Header(0, 4, 8, BI_RGB))},
      {"negative width", Bytes(Header(-4, 4, 8, BI_RGB))},
      {"height 0", Bytes(Header(4, 0, 8, BI_RGB))},
      {"height −2^31", Bytes(Header(4, INT_MIN, 8, BI_RGB))},
      {"bit count 0", Bytes(Header(4, 4, 0, BI_RGB))},
      {"bit count 2", Bytes(Header(4, 4, 2, BI_RGB))},
      {"bit count 64", Bytes(Header(4, 4, 64, BI_RGB))},
      {"RLE8 at 4 bits", Bytes(Header(4, 4, 4, BI_RLE8))},
      {"RLE4 at 8 bits", Bytes(Header(4, 4, 8, BI_RLE4))},
      {"top-down RLE8", Bytes(Header(4, -4, 8, BI_RLE8))},
      {"bit fields at 24 bits", Bytes(Header(4, 4, 24, BI_BITFIELDS)) + std::string(12, '\xff')},
      {"bit fields without their masks", Bytes(Header(4, 4, 32, BI_BITFIELDS))},
      {"JPEG compression", Bytes(Header(4, 4, 24, 4))},
      {"12-byte header at 16 bits", std::string("\x0c\0\0\0\x04\0\x04\0\x01\0\x10\0", 12)},
      {"12-byte header of width 0", std::string("\x0c\0\0\0\0\0\x04\0\x01\0\x08\0", 12) + std::string(768, '\0')},
  };
  // The 64 pixel bytes are enough for a 4 × 4 image at up to 32 bits (4 × 4 × 4), so a refusal
  // there cannot be put down to missing pixels.
  for (const auto& c : kCases) {
    Canvas canvas(4, 4, kUntouched);
    EXPECT_EQ(Draw(canvas.dc(), c.info, std::string(64, '\x01'), 4, 4), GDI_ERROR) << c.name;
    EXPECT_EQ(canvas.At(0, 0), kUntouched) << c.name << ": nothing may be drawn";
  }
}

// Sizes that promise far more than the bytes hold draw only what is there. The rows on the
// canvas come first in memory: 64 bytes cannot hold one of them uncompressed, but the start
// of a run-length stream fills the bottom one.
TEST(BadBitmapHeaders, HugeSizesDrawOnlyWhatTheBytesHold) {
  BITMAPINFOHEADER colours = Header(4, 4, 8, BI_RGB);
  // Four bytes for each of this many colours do not fit in 32 bits. The 16 pixel bytes are all
  // present, so the four rows still count as drawn without a table.
  colours.biClrUsed = 0xFFFFFFFF;
  const struct {
    const char* name;
    std::string info;
    int rows;
  } kCases[] = {
      {"2^31 − 1 square, 8 bits", Bytes(Header(INT_MAX, INT_MAX, 8, BI_RGB)), 0},
      {"2^31 − 1 square, top-down, 32 bits", Bytes(Header(INT_MAX, -INT_MAX, 32, BI_RGB)), 0},
      {"2^31 − 1 square, RLE8", Bytes(Header(INT_MAX, INT_MAX, 8, BI_RLE8)), 1},
      {"colour count 2^32 − 1, table absent", Bytes(colours), 4},
  };
  // Read as RLE8, the 64 bytes are 32 pairs 01 01, each one pixel of index 1. No row end occurs
  // among them, so they all land in the first row of the stream.
  for (const auto& c : kCases) {
    Canvas canvas(4, 4, kUntouched);
    EXPECT_EQ(Draw(canvas.dc(), c.info, std::string(64, '\x01'), 4, 4), c.rows) << c.name;
  }
}

TEST(BadBitmapData, TruncatedRowsAreNotDrawn) {
  const Picture picture = IndexedPattern(37, 23, 16);
  const std::string file = BuildBmp(picture, {40, 8, BI_RGB, false, {}});
  const std::size_t offset = PixelOffsetOf(file);
  // 37 pixels at 8 bits are 296 bits, rounded up to ten 32-bit words: 37 bytes of pixels and 3 of
  // padding.
  const std::size_t stride = 40;
  // Ten whole rows and half of the eleventh: the bottom ten rows are drawn.
  const std::string cut = file.substr(0, offset + 10 * stride + stride / 2);
  Canvas canvas(37, 23, kUntouched);
  EXPECT_EQ(DrawFile(canvas.dc(), cut, 0, 0, 37, 23, 0, 0, 37, 23), 10);
  for (int y = 0; y < 23; ++y) {
    // Ten of 23 rows, counted from the bottom, are y = 13 to 22. Column 5 lies within the 20 bytes
    // kept of the row at y = 12, so drawing that row in part would show here.
    const bool drawn = y >= 13;
    EXPECT_EQ(canvas.At(5, y), drawn ? picture.At(5, y) : kUntouched) << "row " << y;
  }
}

TEST(BadBitmapData, TruncatedRunLengthStreamsDrawTheirBeginning) {
  const Picture picture = IndexedPattern(37, 23, 16);
  for (const DWORD compression : {BI_RLE8, BI_RLE4}) {
    const std::string file = BuildBmp(picture, {40, static_cast<WORD>(compression == BI_RLE8 ? 8 : 4), compression, false, {}});
    const std::size_t offset = PixelOffsetOf(file);
    // Run-length data comes in units of even length, so the odd step makes the cuts fall by turns
    // between byte pairs and inside them. The first cut leaves no pixel bytes at all, which must
    // still not give a negative result.
    for (std::size_t kept = 0; kept < file.size() - offset; kept += 7) {
      Canvas canvas(37, 23, kUntouched);
      const int rows = DrawFile(canvas.dc(), file.substr(0, offset + kept), 0, 0, 37, 23, 0, 0, 37, 23);
      ASSERT_GE(rows, 0);
      // The bottom row is the first in the stream: whatever of it was drawn is right.
      for (int x = 0; x < 37; ++x) {
        if (canvas.At(x, 22) != kUntouched) {
          ASSERT_EQ(canvas.At(x, 22), picture.At(x, 22)) << "kept " << kept;
        }
      }
    }
  }
}

TEST(BadBitmapData, ColourTableCutShortLeavesTheMissingColoursBlack) {
  const Picture picture = IndexedPattern(37, 23, 16);
  const std::string file = BuildBmp(picture, {40, 4, BI_RGB, false, {}});
  const std::size_t offset = PixelOffsetOf(file);
  const std::string info = file.substr(kBmpFileHeaderBytes, 40 + 4 * 4 + 2);  // four whole entries of sixteen
  Canvas canvas(37, 23, kUntouched);
  // The pixels are passed whole and apart from the header, so the short table does not shift them
  // and all 23 rows are drawn.
  ASSERT_EQ(Draw(canvas.dc(), info, file.substr(offset), 37, 23), 23);
  // BuildBmp numbers colours in order of first appearance.
  std::vector<std::uint32_t> firstFour;
  // The scan follows the picture from its top left, as PaletteOf does, although the file stores
  // the bottom row first. The first 18 pixels already give the four: bands of five with kColours
  // 0, 1 and 2, then three pixels of colour 3.
  for (const std::uint32_t colour : picture.pixels) {
    if (firstFour.size() < 4 && std::find(firstFour.begin(), firstFour.end(), colour) == firstFour.end())
      firstFour.push_back(colour);
  }
  for (int y = 0; y < 23; ++y) {
    for (int x = 0; x < 37; ++x) {
      const bool inTable = std::find(firstFour.begin(), firstFour.end(), picture.At(x, y)) != firstFour.end();
      ASSERT_EQ(canvas.At(x, y), inTable ? picture.At(x, y) : 0u) << "pixel (" << x << ", " << y << ")";
    }
  }
}

// A 4 × 3 RLE8 image with the colours 0x000000 + index × 0x010101 for indices 0 to 3.
std::string SmallRunLengthInfo() {
  BITMAPINFOHEADER header = Header(4, 3, 8, BI_RLE8);
  // Without a count, 8 bits would mean a table of 256 colours, far more than the 16 bytes added
  // below.
  header.biClrUsed = 4;
  std::string info = Bytes(header);
  for (int i = 0; i < 4; ++i) info += std::string{static_cast<char>(i), static_cast<char>(i), static_cast<char>(i), '\0'};
  return info;
}

TEST(BadBitmapData, RunsPastTheImageAreCutOff) {
  // A pair is a count and an index. After a zero, 0 ends the row, 1 ends the bitmap, 2 moves right
  // and up by the next two bytes, and 3 or more is a literal run padded to even length. In the
  // second delta case one pixel leaves x at 1, the move by (2, 1) leads to x = 3 one row up, and
  // of the run of two only the first pixel fits.
  const struct {
    const char* name;
    std::string stream;
    const char* rows;  // top row first; digits are colour indices, '.' untouched
  } kCases[] = {
      {"a run of 255 in a 4-pixel row", std::string("\xff\x01", 2), ".....|.....|1111."},
      {"a literal run past the row end", std::string("\x00\x05\x01\x02\x03\x01\x02\x00", 8), ".....|.....|1231."},
      {"runs after the row end, then the next row", std::string("\x04\x01\x02\x02\x00\x00\x02\x03", 8),
       ".....|33...|1111."},
      {"a delta past the top row", std::string("\x01\x02\x00\x02\x01\x09\x01\x03", 8), ".....|.....|2...."},
      {"a delta, then a run past the row end", std::string("\x01\x01\x00\x02\x02\x01\x02\x03", 8),
       ".....|...3.|1...."},
      {"more rows than the image has",
       std::string("\x01\x01\x00\x00\x01\x02\x00\x00\x01\x03\x00\x00\x01\x01", 14), "3....|2....|1...."},
      {"an end of bitmap", std::string("\x01\x01\x00\x01\x01\x02", 6), ".....|.....|1...."},
      {"a stream ending inside a pair", std::string("\x02\x01\x00", 3), ".....|.....|11..."},
      {"a literal run cut short", std::string("\x01\x02\x00\x04\x01\x02", 6), ".....|.....|2...."},
  };
  for (const auto& c : kCases) {
    // The canvas and source are a column wider than the image, where stray pixels would show.
    Canvas canvas(5, 3, kUntouched);
    const ExactBytes info(SmallRunLengthInfo()), stream(c.stream);
    ASSERT_NE(StretchDIBitsBounded(canvas.dc(), 0, 0, 5, 3, 0, 0, 5, 3, stream.data(), stream.size(),
                                   reinterpret_cast<const BITMAPINFO*>(info.data()), info.size(), DIB_RGB_COLORS,
                                   SRCCOPY),
              GDI_ERROR)
        << c.name;
    std::string seen;
    for (int y = 0; y < 3; ++y) {
      if (y > 0) seen += '|';
      for (int x = 0; x < 5; ++x) {
        const std::uint32_t pixel = canvas.At(x, y);
        // The three channels of a table colour equal its index, so the low byte gives the digit:
        // 0x020202 becomes '2'. The fill must be tested first, since its low byte is no index.
        seen += pixel == kUntouched ? '.' : static_cast<char>('0' + (pixel & 0xFF));
      }
    }
    EXPECT_EQ(seen, c.rows) << c.name;
  }
}

}  // namespace
