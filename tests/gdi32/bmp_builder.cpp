// Test fixtures: pictures, a BMP writer for every layout, ImageMagick as the reference.
#include "tests/gdi32/bmp_builder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include "tests/support/bmp_fields.h"
#include "tests/support/temp_dir.h"

namespace {

// Sixteen colours whose channels all differ, so a swapped channel or index shows.
constexpr std::uint32_t kColours[16] = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
    0x804020, 0x208040, 0x402080, 0xC0A060, 0x60C0A0, 0xA060C0, 0x181818, 0xF0E0D0,
};

// Keeps colours in order of first appearance and drops repeats, so a colour's place here is the
// index IndicesOf gives it.
std::vector<std::uint32_t> PaletteOf(const Picture& picture) {
  std::vector<std::uint32_t> palette;
  for (const std::uint32_t colour : picture.pixels) {
    if (std::find(palette.begin(), palette.end(), colour) == palette.end()) palette.push_back(colour);
  }
  return palette;
}

// Palette indices, top row first.
std::vector<std::uint8_t> IndicesOf(const Picture& picture, const std::vector<std::uint32_t>& palette) {
  std::vector<std::uint8_t> indices;
  for (const std::uint32_t colour : picture.pixels) {
    // The first match wins, so black padding at the end of a palette never changes an index. With
    // an empty palette, as for direct-colour layouts, every pixel gets 0, which UncompressedRow
    // does not read. The cast needs at most 256 colours; BuildBmp checks that first.
    indices.push_back(static_cast<std::uint8_t>(std::find(palette.begin(), palette.end(), colour) - palette.begin()));
  }
  return indices;
}

// Finds the mask's lowest set bit and the length of the run of ones from there, then fits the
// 8-bit value to that length. For 0xFF and mask 0x03E0, shift and bits are both 5, so 0xFF >> 3 =
// 31 lands as 0x03E0.
std::uint32_t PackChannel(std::uint32_t value8, std::uint32_t mask) {
  // A zero mask has no set bit for the loop below to stop at.
  if (mask == 0) return 0;
  int shift = 0;
  while ((mask >> shift & 1) == 0) ++shift;
  int bits = 0;
  while (bits + shift < 32 && (mask >> (shift + bits) & 1)) ++bits;
  // Narrow channels lose their low bits; wide ones get zeros below, so 0xFF in ten bits becomes
  // 0x3FC, not 0x3FF.
  const std::uint32_t value = bits >= 8 ? value8 << (bits - 8) : value8 >> (8 - bits);
  return value << shift & mask;
}

std::uint32_t PackPixel(std::uint32_t colour, const std::uint32_t masks[3]) {
  return PackChannel(colour >> 16 & 0xFF, masks[0]) | PackChannel(colour >> 8 & 0xFF, masks[1]) |
         PackChannel(colour & 0xFF, masks[2]);
}

// The masks a layout's pixels use.
void MasksOf(const BmpLayout& layout, std::uint32_t masks[3]) {
  if (layout.compression == BI_BITFIELDS) {
    std::copy(layout.masks, layout.masks + 3, masks);
  } else if (layout.bitCount == 16) {
    masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
  } else {
    masks[0] = 0xFF0000, masks[1] = 0x00FF00, masks[2] = 0x0000FF;
  }
}

std::string UncompressedRow(const Picture& picture, const std::vector<std::uint8_t>& indices, int y,
                            const BmpLayout& layout) {
  std::uint32_t masks[3];
  MasksOf(layout, masks);
  const int bits = layout.bitCount;
  // Zeros pad each row to a multiple of four bytes: five 24-bit pixels are 120 bits, and (120 +
  // 31) / 32 * 4 = 16 bytes, the last one padding.
  std::string row(static_cast<std::size_t>((picture.width * bits + 31) / 32 * 4), '\0');
  for (int x = 0; x < picture.width; ++x) {
    const std::size_t at = static_cast<std::size_t>(y) * picture.width + x;
    const std::uint32_t colour = picture.pixels[at];
    if (bits <= 8) {
      const int bit = x * bits;
      // The leftmost pixel takes the byte's highest bits. At 4 bits, x = 0 shifts by 4 and x = 1
      // by 0; at 1 bit, x = 10 falls in byte 1 with shift 5.
      const int shift = 8 - bits - bit % 8;
      row[bit / 8] = static_cast<char>(static_cast<std::uint8_t>(row[bit / 8]) | indices[at] << shift);
    } else if (bits == 24) {
      row[3 * x] = static_cast<char>(colour & 0xFF);
      row[3 * x + 1] = static_cast<char>(colour >> 8 & 0xFF);
      row[3 * x + 2] = static_cast<char>(colour >> 16 & 0xFF);
    } else {
      std::string packed;
      PutLe(packed, PackPixel(colour, masks), 4);
      row.replace(static_cast<std::size_t>(x) * (bits / 8), bits / 8, packed.substr(0, bits / 8));
    }
  }
  return row;
}

// One row of RLE8 (nibbles false) or RLE4: runs of three or more equal pixels encoded, the
// rest literal, literal stretches under three pixels written as short encoded runs.
void EncodeRunLengthRow(const std::uint8_t* row, int width, bool nibbles, std::string& out) {
  // After a zero byte, the counts 0, 1 and 2 are RLE commands (end of line, end of bitmap, move),
  // so one or two pixels have to go out as runs of length 1. From three on, the indices follow the
  // zero and the count.
  const auto literal = [&](int from, int count) {
    if (count < 3) {
      for (int k = 0; k < count; ++k) {
        out.push_back(1);
        out.push_back(static_cast<char>(nibbles ? row[from + k] << 4 : row[from + k]));
      }
      return;
    }
    out.push_back(0);
    out.push_back(static_cast<char>(count));
    std::string bytes;
    // RLE4 packs two indices to a byte, the even k in the high half: 1, 2, 3 become 0x12 0x30.
    for (int k = 0; k < count; ++k) {
      if (!nibbles) bytes.push_back(static_cast<char>(row[from + k]));
      else if (k % 2 == 0) bytes.push_back(static_cast<char>(row[from + k] << 4));
      else bytes.back() = static_cast<char>(static_cast<std::uint8_t>(bytes.back()) | row[from + k]);
    }
    // Literal data has to end on a 16-bit boundary; the count leaves this byte out.
    if (bytes.size() % 2 != 0) bytes.push_back(0);
    out += bytes;
  };
  int x = 0;
  int pending = 0;  // start of the literal stretch not yet written
  // Runs of one or two only move x on and stay in the pending stretch. In RLE8, the row 7 7 7 7 1
  // 2 gives 04 07 for the run, 01 01 01 02 for the rest, then 00 00.
  while (x < width) {
    int run = 1;
    while (x + run < width && run < 255 && row[x + run] == row[x]) ++run;
    if (run >= 3) {
      // The stretch before the run goes out first to keep pixel order, in pieces whose count fits
      // one byte.
      for (int from = pending; from < x; from += 255) literal(from, std::min(255, x - from));
      out.push_back(static_cast<char>(run));
      out.push_back(static_cast<char>(nibbles ? row[x] << 4 | row[x] : row[x]));
      pending = x + run;
    }
    x += run;
  }
  for (int from = pending; from < width; from += 255) literal(from, std::min(255, width - from));
  out.push_back(0);
  out.push_back(0);  // end of line
}

std::string PixelData(const Picture& picture, const std::vector<std::uint8_t>& indices, const BmpLayout& layout) {
  std::string data;
  for (int n = 0; n < picture.height; ++n) {
    const int y = layout.topDown ? n : picture.height - 1 - n;
    if (layout.compression == BI_RLE8 || layout.compression == BI_RLE4) {
      EncodeRunLengthRow(&indices[static_cast<std::size_t>(y) * picture.width], picture.width,
                         layout.compression == BI_RLE4, data);
    } else {
      data += UncompressedRow(picture, indices, y, layout);
    }
  }
  // End of bitmap. The length is passed because a plain literal would stop at its leading zero
  // byte.
  if (layout.compression == BI_RLE8 || layout.compression == BI_RLE4) data += std::string("\0\1", 2);
  return data;
}

// The header bytes after the 40 of fields: a V4 or V5 header's masks (used only with
// BI_BITFIELDS), alpha mask and colour space.
std::string HeaderTail(const BmpLayout& layout) {
  if (layout.headerBytes <= 40) return {};
  std::string tail;
  // These headers have the three mask fields whatever the compression, so zeros hold their place
  // and keep the later fields at their offsets.
  for (const std::uint32_t mask : layout.masks) PutLe(tail, layout.compression == BI_BITFIELDS ? mask : 0, 4);
  PutLe(tail, 0, 4);           // alpha mask
  PutLe(tail, 0x73524742, 4);  // 'sRGB'
  return tail;
}

// The masks after a 40-byte header of BI_BITFIELDS.
std::string MaskFields(const BmpLayout& layout) {
  if (layout.compression != BI_BITFIELDS || layout.headerBytes != 40) return {};
  std::string masks;
  for (const std::uint32_t mask : layout.masks) PutLe(masks, mask, 4);
  return masks;
}

std::string ColourTable(const std::vector<std::uint32_t>& palette, bool triples) {
  std::string table;
  for (const std::uint32_t colour : palette) {
    table.push_back(static_cast<char>(colour & 0xFF));
    table.push_back(static_cast<char>(colour >> 8 & 0xFF));
    table.push_back(static_cast<char>(colour >> 16 & 0xFF));
    if (!triples) table.push_back('\0');
  }
  return table;
}

}  // namespace

Picture IndexedPattern(int width, int height, int colours) {
  Picture picture{width, height, {}};
  std::uint32_t noise = 12345;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The fixed start value and unsigned wrap-around give the same picture on every run. The
      // shift by 16 leaves at most 65535, so the index cannot turn negative.
      noise = noise * 1103515245u + 12345u;
      // Bands of runs on the left, single pixels on the right.
      const int index = x < width / 2 ? (x / 5 + y / 3) % colours : static_cast<int>(noise >> 16) % colours;
      picture.pixels.push_back(kColours[index]);
    }
  }
  return picture;
}

Picture Gradient(int width, int height) {
  Picture picture{width, height, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The last column reaches exactly 255: width 5 gives 0, 63, 127, 191, 255. The max keeps a
      // one-pixel side from dividing by zero.
      const std::uint32_t red = static_cast<std::uint32_t>(x * 255 / std::max(1, width - 1));
      const std::uint32_t green = static_cast<std::uint32_t>(y * 255 / std::max(1, height - 1));
      const std::uint32_t blue = static_cast<std::uint32_t>((x * 7 + y * 13) & 0xFF);
      picture.pixels.push_back(red << 16 | green << 8 | blue);
    }
  }
  return picture;
}

std::string BuildBmp(const Picture& picture, const BmpLayout& layout) {
  const bool indexed = layout.bitCount <= 8;
  std::vector<std::uint32_t> palette = indexed ? PaletteOf(picture) : std::vector<std::uint32_t>{};
  // Seventeen colours in a 4-bit layout, for example, give an empty string instead of a file.
  if (indexed && palette.size() > (1u << layout.bitCount)) return {};
  const bool triples = layout.headerBytes == 12;
  if (triples) palette.resize(indexed ? 1u << layout.bitCount : 0, 0);  // the core table is always full
  RawBmpFields fields;
  fields.headerBytes = layout.headerBytes;
  fields.width = picture.width;
  // A negative height marks rows stored top first; PixelData follows the same flag, so header and
  // data agree.
  fields.height = layout.topDown ? -picture.height : picture.height;
  fields.bitCount = layout.bitCount;
  fields.compression = layout.compression;
  fields.colourCount = static_cast<std::uint32_t>(palette.size());
  fields.headerTail = HeaderTail(layout);
  fields.masks = MaskFields(layout);
  fields.table = ColourTable(palette, triples);
  fields.pixels = PixelData(picture, IndicesOf(picture, palette), layout);
  return MakeBmp(fields);
}

std::uint32_t PixelOffsetOf(const std::string& file) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.data());
  // Little-endian, read through an unsigned pointer so that bytes above 127 do not sign-extend.
  // The file must hold at least 14 bytes.
  return static_cast<std::uint32_t>(bytes[10] | bytes[11] << 8 | bytes[12] << 16 | bytes[13] << 24);
}

Picture ReferenceDecode(const std::string& file) {
  TempDir dir;
  const std::string in = dir.Write("in.bmp", file).string();
  const std::string out = (dir.path() / "out.ppm").string();
  // The options and the ppm: prefix ask for plain RGB with 8-bit samples, which the P6 and 255
  // checks below rely on.
  const std::string command = std::string(VELMORA_CONVERT) + " '" + in + "' -alpha off -depth 8 'ppm:" + out + "'";
  if (std::system(command.c_str()) != 0) return {};
  std::ifstream ppm(out, std::ios::binary);
  std::string magic;
  int width = 0, height = 0, maxValue = 0;
  ppm >> magic >> width >> height >> maxValue;
  ppm.get();  // the one white-space byte before the samples
  if (magic != "P6" || maxValue != 255) return {};
  Picture picture{width, height, {}};
  for (int i = 0; i < width * height; ++i) {
    const int red = ppm.get(), green = ppm.get(), blue = ppm.get();
    picture.pixels.push_back(static_cast<std::uint32_t>(red << 16 | green << 8 | blue));
  }
  // A file that ends early makes get() return -1 and puts the stream in a failed state, so the
  // pixels built from it are dropped here.
  return ppm ? picture : Picture{};
}

std::string ImageMagickFile(const Picture& picture, const std::vector<std::uint8_t>& alpha, const std::string& format,
                            const std::string& options) {
  std::string raw;
  for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
    const std::uint32_t pixel = picture.pixels[i];
    raw += {static_cast<char>(pixel >> 16), static_cast<char>(pixel >> 8), static_cast<char>(pixel)};
    raw += static_cast<char>(alpha.empty() ? 255 : alpha[i]);
  }
  TempDir dir;
  const std::string in = dir.Write("in.rgba", raw).string();
  const std::string out = (dir.path() / ("out." + format)).string();
  // Raw RGBA has no header, so size and depth must come before the input name. The options stand
  // unquoted so that the shell splits them into words.
  const std::string command = std::string(VELMORA_CONVERT) + " -size " + std::to_string(picture.width) + "x" +
                              std::to_string(picture.height) + " -depth 8 'rgba:" + in + "' " +
                              (alpha.empty() ? "-alpha off " : "") + options + " '" + out + "'";
  if (std::system(command.c_str()) != 0) return "";
  std::ifstream file(out, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// The DC draws straight into pixels_, which is declared before dc_ and therefore filled first. The
// vector is never resized, so the pointer stays valid; each row is width * 4 bytes.
Canvas::Canvas(int width, int height, std::uint32_t fill)
    : width_(width),
      pixels_(static_cast<std::size_t>(width) * height, fill),
      dc_(GdiCreatePixelDC(pixels_.data(), width, height, width * 4)) {}

// The destructor's body runs before the members go, so the DC is deleted while its pixels still
// exist.
Canvas::~Canvas() { DeleteDC(dc_); }

int DrawFile(HDC dc, const std::string& file, int xDst, int yDst, int wDst, int hDst, int xSrc, int ySrc, int wSrc,
             int hSrc) {
  // An allocation of exactly the file's size, so that the sanitizer sees any read past it.
  const std::size_t size = file.size();
  const std::unique_ptr<std::uint8_t[]> bytes(new std::uint8_t[size]);
  std::copy(file.begin(), file.end(), bytes.get());
  // An offset past the end is cut to the size, so the pixel length below becomes 0 and does not
  // wrap around.
  const std::size_t offset = std::min<std::size_t>(PixelOffsetOf(file), size);
  const auto* info = reinterpret_cast<const BITMAPINFO*>(bytes.get() + kBmpFileHeaderBytes);
  return StretchDIBitsBounded(dc, xDst, yDst, wDst, hDst, xSrc, ySrc, wSrc, hSrc, bytes.get() + offset, size - offset,
                              info, size - kBmpFileHeaderBytes, DIB_RGB_COLORS, SRCCOPY);
}
