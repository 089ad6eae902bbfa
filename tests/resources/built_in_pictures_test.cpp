// The built-in pictures as the program gets them (LoadBitmapA, a memory DC, BitBlt into a
// surface's pixels), pixel by pixel against their geometry; the icon; and the committed files
// against the generator's output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/gdi32/gdi32.h"
#include "platform/user32/resources.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kGrey = 0x808080;
constexpr std::uint32_t kDarkGrey = 0x2D2D2D;
constexpr std::uint32_t kGreen = 0x00FF00;
constexpr std::uint32_t kMagenta = 0xFF00FF;
constexpr std::uint32_t kYellow = 0xFFFF00;
constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kBlue = 0x0000FF;
// Its top byte is set, which no colour above has, so a pixel still holding it was not written by
// the copy.
constexpr std::uint32_t kUntouched = 0xDEADBEEF;

// A picture of 32-bit pixels stored row by row from the top with no padding. The address of At(0,
// 0) can therefore serve as a surface with a pitch of width * 4 bytes. At does not check its
// coordinates.
class Pixels {
 public:
  Pixels(int width, int height) : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height) {}
  std::uint32_t& At(int x, int y) { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }
  std::uint32_t At(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  int width_;
  int height_;
  std::vector<std::uint32_t> pixels_;
};

// Copies the bitmap into pixels one larger each way than `width` × `height`, as
// CopyBitmapToPart does into a surface; the extra column and row must stay untouched, which
// shows the bitmap has exactly that size.
Pixels Copied(HBITMAP bitmap, int width, int height) {
  Pixels pixels(width + 1, height + 1);
  for (int y = 0; y <= height; ++y) {
    for (int x = 0; x <= width; ++x) pixels.At(x, y) = kUntouched;
  }
  HDC surface = GdiCreatePixelDC(&pixels.At(0, 0), width + 1, height + 1, (width + 1) * 4);
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  // The old object is kept so that it can be selected back below. GDI does not delete a bitmap
  // that is still selected into a DC, and LoadBuiltIn expects its DeleteObject to succeed.
  HGDIOBJ previous = SelectObject(memory, bitmap);
  // Asks for one column and one row more than the expected size, so a larger bitmap would spill
  // into the margin. A smaller one leaves kUntouched inside the picture, which equals none of the
  // colours the tests expect.
  EXPECT_EQ(BitBlt(surface, 0, 0, width + 1, height + 1, memory, 0, 0, SRCCOPY), TRUE);
  SelectObject(memory, previous);
  ReleaseDC(nullptr, screen);
  DeleteDC(memory);
  DeleteDC(surface);
  for (int x = 0; x <= width; ++x) EXPECT_EQ(pixels.At(x, height), kUntouched) << "the bitmap is taller than " << height;
  for (int y = 0; y <= height; ++y) EXPECT_EQ(pixels.At(width, y), kUntouched) << "the bitmap is wider than " << width;
  return pixels;
}

Pixels LoadBuiltIn(WORD id, int width, int height) {
  HBITMAP bitmap = LoadBitmapA(nullptr, MAKEINTRESOURCEA(id));
  // EXPECT rather than ASSERT, because ASSERT can only be used in functions returning void. The
  // all-black picture returned on failure has the requested size, so the caller's At calls stay in
  // range.
  EXPECT_NE(bitmap, nullptr) << "bitmap " << id;
  if (bitmap == nullptr) return Pixels(width, height);
  Pixels pixels = Copied(bitmap, width, height);
  EXPECT_EQ(DeleteObject(bitmap), TRUE);
  return pixels;
}

// ---- Bitmap 111, the sprite sheet ----

enum class Art { kGlyph, kNote, kBarLine, kHold };

// One sprite's place on the sheet and how to check it. With exclusive edges, digit 0 at {1, 1, 7,
// 10} covers columns 1 to 6 and rows 1 to 9, a 6 × 9 cell.
struct Sprite {
  const char* name;
  RECT rect;  // right and bottom exclusive
  Art art;
  // Also read for kHold; glyphs and the bar line ignore it.
  std::uint32_t inside;  // kNote
};

// The program's sprite table, in its order.
const Sprite kSprites[] = {
    {"digit 0", {1, 1, 7, 10}, Art::kGlyph, 0},      {"digit 1", {8, 1, 14, 10}, Art::kGlyph, 0},
    {"digit 2", {15, 1, 21, 10}, Art::kGlyph, 0},    {"digit 3", {22, 1, 28, 10}, Art::kGlyph, 0},
    {"digit 4", {29, 1, 35, 10}, Art::kGlyph, 0},    {"digit 5", {1, 11, 7, 20}, Art::kGlyph, 0},
    {"digit 6", {8, 11, 14, 20}, Art::kGlyph, 0},    {"digit 7", {15, 11, 21, 20}, Art::kGlyph, 0},
    {"digit 8", {22, 11, 28, 20}, Art::kGlyph, 0},   {"digit 9", {29, 11, 35, 20}, Art::kGlyph, 0},
    {"colon", {36, 11, 42, 20}, Art::kGlyph, 0},     {"slash", {43, 1, 49, 10}, Art::kGlyph, 0},
    {"point", {36, 1, 42, 10}, Art::kGlyph, 0},      {"white note", {1, 26, 10, 30}, Art::kNote, kWhite},
    {"blue note", {1, 36, 9, 40}, Art::kNote, kBlue}, {"red note", {1, 31, 10, 35}, Art::kNote, kRed},
    {"yellow note", {11, 26, 20, 30}, Art::kNote, kYellow}, {"bar line", {1, 21, 63, 25}, Art::kBarLine, 0},
    {"white body", {21, 26, 30, 30}, Art::kHold, kWhite},   {"blue body", {21, 36, 29, 40}, Art::kHold, kBlue},
    {"red body", {21, 31, 30, 35}, Art::kHold, kRed},
};

bool Inside(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }
// The outermost ring of pixels that still belongs to the rectangle, hence the - 1 on the exclusive
// edges.
bool OnBorder(const RECT& r, int x, int y) {
  return Inside(r, x, y) && (x == r.left || y == r.top || x == r.right - 1 || y == r.bottom - 1);
}
// OnBorder of the grown rectangle is the ring just outside the sprite. For digit 0 that is columns
// 0 and 7 and rows 0 and 10; column 7 is also the left wall of digit 1, so neighbours share a
// wall.
RECT Grown(const RECT& r) { return RECT{r.left - 1, r.top - 1, r.right + 1, r.bottom + 1}; }

// The colour a sprite's pixel must have, or 0xFFFFFFFF for a glyph's ink area (black or white).
constexpr std::uint32_t kGlyphInk = 0xFFFFFFFF;
// Expects (x, y) to lie inside the sprite; it does not check this itself.
std::uint32_t SpriteColour(const Sprite& sprite, int x, int y) {
  const RECT& r = sprite.rect;
  switch (sprite.art) {
    case Art::kGlyph:
      return OnBorder(r, x, y) ? kBlack : kGlyphInk;
    case Art::kNote:
      return OnBorder(r, x, y) ? kGrey : sprite.inside;
    case Art::kBarLine:
      // The bar line covers rows 21 to 24: the first three are black and only row 24 is white.
      return y < r.top + 3 ? kBlack : kWhite;
    case Art::kHold:
      // There is no grey at the top or bottom, so all rows are alike and can be repeated without a
      // seam.
      return x == r.left || x == r.right - 1 ? kGrey : sprite.inside;
  }
  return 0;
}

TEST(SpriteSheet, EverySpriteHasItsColoursInsideAGreenCellOnMagenta) {
  const Pixels sheet = LoadBuiltIn(111, 64, 48);
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 64; ++x) {
      const std::uint32_t pixel = sheet.At(x, y);
      const Sprite* in = nullptr;
      bool onCellWall = false;
      // The sprite rectangles do not overlap, so at most one matches. The walls are gathered over
      // the whole table because a pixel between two cells may belong to either.
      for (const Sprite& s : kSprites) {
        if (Inside(s.rect, x, y)) in = &s;
        if (OnBorder(Grown(s.rect), x, y)) onCellWall = true;
      }
      if (in != nullptr) {
        const std::uint32_t expected = SpriteColour(*in, x, y);
        // Here the ink area may be either colour; the next test looks at the shapes drawn in it.
        if (expected == kGlyphInk) {
          ASSERT_TRUE(pixel == kBlack || pixel == kWhite) << in->name << " at (" << x << ", " << y << ")";
        } else {
          ASSERT_EQ(pixel, expected) << in->name << " at (" << x << ", " << y << ")";
        }
      } else {
        ASSERT_EQ(pixel, onCellWall ? kGreen : kMagenta) << "(" << x << ", " << y << ") outside every sprite";
      }
    }
  }
}

TEST(SpriteSheet, GlyphsAreWhiteOnBlackAndAllDifferent) {
  const Pixels sheet = LoadBuiltIn(111, 64, 48);
  std::vector<std::string> shapes;
  for (const Sprite& s : kSprites) {
    if (s.art != Art::kGlyph) continue;
    std::string shape;
    // Skips the black border, which leaves 4 × 7 pixels, so each shape is a string of 28
    // characters. As all glyphs have the same size, equal strings mean equal pictures.
    for (int y = s.rect.top + 1; y < s.rect.bottom - 1; ++y) {
      for (int x = s.rect.left + 1; x < s.rect.right - 1; ++x) shape += sheet.At(x, y) == kWhite ? '#' : '.';
    }
    EXPECT_NE(shape.find('#'), std::string::npos) << s.name << " has no white strokes";
    for (std::size_t other = 0; other < shapes.size(); ++other) {
      EXPECT_NE(shape, shapes[other]) << s.name << " looks like an earlier glyph";
    }
    shapes.push_back(shape);
  }
  // Ten digits, colon, slash and point; a glyph dropped from the table would otherwise go
  // unnoticed.
  EXPECT_EQ(shapes.size(), 13u);
}

// ---- Bitmap 112, the background ----

constexpr int kLaneLines[] = {20, 28, 36, 43, 51, 58, 66, 73, 81, 114, 122, 129, 137, 144, 152, 159, 167, 175};
// First and last column of each dark lane, both included. Each fits exactly between two lane
// lines: 29 to 35 lies between the lines at 28 and 36.
constexpr int kLaneFills[][2] = {{29, 35}, {44, 50}, {59, 65}, {74, 80}, {115, 121}, {130, 136}, {145, 151}, {160, 166}};

// Unlike the sprite rectangles, right and bottom belong to the box: "Time" is 214 - 194 + 1 = 21
// pixels wide and 8 high.
struct LabelBox {
  const char* text;
  int left, top, right, bottom;  // both corners included
};
constexpr LabelBox kLabels[] = {
    {"Time", 194, 259, 214, 266}, {"BPM", 265, 259, 283, 266}, {"Bar", 200, 269, 214, 276}, {"FPS", 415, 270, 431, 277}};

// The background everywhere but inside the label boxes.
std::uint32_t BackgroundColour(int x, int y) {
  // The frame encloses columns 195 to 450 and rows 1 to 256, an area of 256 × 256 pixels.
  const bool onFrame = (x == 194 || x == 451) ? y <= 257 : (y == 0 || y == 257) && x >= 194 && x <= 451;
  if (onFrame) return kWhite;
  // The order of the tests from here on decides which colour wins. At x 28, row 265 is green
  // although a lane line runs there, while row 266 is grey. At x 30, row 266 is black and not the
  // lane's dark grey.
  if (y == 265 || y == 268) return x >= 20 && x <= 175 ? kGreen : kBlack;
  for (const int line : kLaneLines) {
    if (x == line) return kGrey;
  }
  if (y >= 265 && y <= 268) return kBlack;  // the judge line's inner rows keep only the lane lines
  for (const auto& fill : kLaneFills) {
    if (x >= fill[0] && x <= fill[1]) return kDarkGrey;
  }
  return kBlack;
}

TEST(Background, LanesJudgeLineAndFrameArePixelExact) {
  const Pixels background = LoadBuiltIn(112, 452, 280);
  for (int y = 0; y < 280; ++y) {
    for (int x = 0; x < 452; ++x) {
      bool inLabel = false;
      // Label pixels are left to the next test. Any stray ink outside a box fails here, since it
      // differs from the background colour.
      for (const LabelBox& b : kLabels) inLabel |= x >= b.left && x <= b.right && y >= b.top && y <= b.bottom;
      if (inLabel) continue;
      ASSERT_EQ(background.At(x, y), BackgroundColour(x, y)) << std::hex << "(" << std::dec << x << ", " << y << ")";
    }
  }
}

TEST(Background, EachLabelIsWhiteOnBlackAndFillsItsBox) {
  const Pixels background = LoadBuiltIn(112, 452, 280);
  for (const LabelBox& b : kLabels) {
    // The bounds start inside out, so the first white pixel sets all four. A label with no white
    // keeps these values and fails every comparison below.
    int left = 452, top = 280, right = -1, bottom = -1;
    for (int y = b.top; y <= b.bottom; ++y) {
      for (int x = b.left; x <= b.right; ++x) {
        const std::uint32_t pixel = background.At(x, y);
        ASSERT_TRUE(pixel == kWhite || pixel == kBlack) << b.text << " at (" << x << ", " << y << ")";
        if (pixel != kWhite) continue;
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
      }
    }
    EXPECT_EQ(left, b.left) << b.text;
    EXPECT_EQ(top, b.top) << b.text;
    EXPECT_EQ(right, b.right) << b.text;
    EXPECT_EQ(bottom, b.bottom) << b.text;
  }
}

// ---- The icon and the resource table ----

TEST(Resources, IconIsOneShared32By32Picture) {
  HICON icon = LoadIconA(nullptr, MAKEINTRESOURCEA(103));
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(LoadIconA(nullptr, MAKEINTRESOURCEA(103)), icon) << "icons are shared";
  // The bitmap belongs to the shared icon, so it is only borrowed here and not deleted, unlike the
  // one in LoadBuiltIn.
  const Pixels pixels = Copied(UserGetIconBitmap(icon), kIconSizePixels, kIconSizePixels);
  EXPECT_EQ(pixels.At(0, 0), kBlack);
  EXPECT_EQ(pixels.At(2, 26), kGreen) << "the judge line";
}

TEST(Resources, AreFoundByNumberAndKind) {
  EXPECT_EQ(LoadBitmapA(nullptr, MAKEINTRESOURCEA(103)), nullptr) << "103 is an icon, not a bitmap";
  EXPECT_EQ(LoadIconA(nullptr, MAKEINTRESOURCEA(111)), nullptr) << "111 is a bitmap, not an icon";
  EXPECT_EQ(LoadBitmapA(nullptr, MAKEINTRESOURCEA(110)), nullptr);
  // Windows itself would read the string "#111" as the number 111; here only the MAKEINTRESOURCEA
  // form finds a bitmap.
  EXPECT_EQ(LoadBitmapA(nullptr, "#111"), nullptr) << "names are not provided";
  HBITMAP first = LoadBitmapA(nullptr, MAKEINTRESOURCEA(112));
  HBITMAP second = LoadBitmapA(nullptr, MAKEINTRESOURCEA(112));
  EXPECT_NE(first, second) << "each LoadBitmapA makes a bitmap of its own";
  EXPECT_EQ(DeleteObject(first), TRUE);
  EXPECT_EQ(DeleteObject(second), TRUE);
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, not an error.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(Resources, CommittedPicturesAreTheGeneratorsOutput) {
  TempDir dir;
  // The generator writes into the temporary directory, so the committed files stay untouched. The
  // quotes keep a path with spaces as one argument.
  const std::string command = std::string(VELMORA_RESGEN) + " '" + dir.path().string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  for (const char* name : {"icon.bmp", "sprites.bmp", "background.bmp"}) {
    const std::string committed = ReadFile(std::filesystem::path(VELMORA_SOURCE_DIR) / "resources" / name);
    // Needed because two unreadable files would both be empty and compare equal.
    EXPECT_FALSE(committed.empty()) << name;
    // Comparing inside EXPECT_TRUE keeps the raw picture bytes out of the failure message, which
    // EXPECT_EQ would print.
    EXPECT_TRUE(committed == ReadFile(dir.path() / name))
        << "resources/" << name << " differs from what velmora-resgen writes; rebuild the target velmora-resources-update";
  }
}

}  // namespace
