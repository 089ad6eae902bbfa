// Image files other than BMP: each format loads into the image a BMP of the same pixels gives,
// a missing name finds the same name with another image extension, transparency lies over
// black, and damaged or oversized files are refused with one log line.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/gdi32/bmp_builder.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"
#include "video/screen.h"

namespace {

constexpr int kSlot = 5;

// 32 × 16 in 8 × 8 blocks of one colour each, black among them: few colours for GIF's palette,
// blocks that JPEG codes without ringing.
Picture Blocks() {
  const std::uint32_t colours[] = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0x808080, 0xFFFF00, 0x203040};
  Picture picture{32, 16, {}};
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 32; ++x) picture.pixels.push_back(colours[(y / 8) * 4 + x / 8]);
  }
  return picture;
}

// The image's pixels as drawn 1:1 onto a canvas of its size.
std::vector<std::uint32_t> Drawn(const CDIB& image) {
  Canvas canvas(image.GetWidth(), image.GetHeight(), 0xDEADBE);
  const RECT all{0, 0, image.GetWidth(), image.GetHeight()};
  EXPECT_EQ(image.StretchRectTo(canvas.dc(), &all, &all), 0);
  return canvas.pixels();
}

int ChannelDistance(std::uint32_t a, std::uint32_t b) {
  int largest = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    largest = std::max(largest, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
  }
  return largest;
}

class ImageFiles : public ::testing::Test {
 protected:
  // Loads the file written at `file` through the slot as a chart names it (`named`).
  CDIB* Load(const std::string& named) {
    const std::string path = (dir.path() / named).string();
    screen.LoadBmp(path.c_str(), kSlot);
    return screen.ImageInSlot(kSlot);
  }

  TempDir dir;
  CDDraw screen;
  LogCapture log;
};

TEST_F(ImageFiles, EachFormatLoadsAsTheBmpOfTheSamePixels) {
  const Picture picture = Blocks();
  dir.Write("reference.bmp", BuildBmp(picture, BmpLayout{40, 24}));
  ASSERT_NE(Load("reference.bmp"), nullptr);
  const std::vector<std::uint32_t> expected = Drawn(*screen.ImageInSlot(kSlot));
  const struct {
    const char* format;
    const char* options;
    int tolerance;  // largest channel difference allowed: JPEG's rounding
  } cases[] = {
      {"png", "", 0},
      {"gif", "", 0},
      // ImageMagick writes a TGA top row first; TopLeft makes its header say so.
      {"tga", "-orient TopLeft", 0},
      {"tga", "-orient TopLeft -compress RLE", 0},
      {"webp", "-define webp:lossless=true", 0},
      {"jpg", "-quality 100 -sampling-factor 1x1", 2},
      {"jpg", "-quality 95 -interlace JPEG", 8},  // progressive, chroma subsampled
  };
  for (const auto& c : cases) {
    const std::string name = std::string("picture_") + c.options[0] + "." + c.format;
    const std::string file = ImageMagickFile(picture, {}, c.format, c.options);
    ASSERT_FALSE(file.empty()) << "convert could not write " << c.format << " " << c.options;
    dir.Write(name, file);
    const CDIB* image = Load(name);
    ASSERT_NE(image, nullptr) << c.format << " " << c.options << ": " << log.text();
    EXPECT_EQ(image->GetWidth(), 32) << c.format;
    EXPECT_EQ(image->GetHeight(), 16) << c.format;
    const std::vector<std::uint32_t> actual = Drawn(*image);
    for (std::size_t i = 0; i < expected.size(); ++i) {
      ASSERT_LE(ChannelDistance(actual[i], expected[i]), c.tolerance)
          << c.format << " " << c.options << ": pixel (" << i % 32 << ", " << i / 32 << ") is " << std::hex
          << actual[i] << ", the BMP's " << expected[i];
    }
  }
  EXPECT_EQ(log.text(), "");
}

TEST_F(ImageFiles, AMissingNameFindsTheSameNameWithAnotherImageExtension) {
  const Picture picture = Blocks();
  const std::string png = ImageMagickFile(picture, {}, "png");
  const std::string bmp = BuildBmp(picture, BmpLayout{40, 24});
  Picture other = picture;
  other.pixels[0] = 0x123456;
  const struct {
    const char* named;                 // as the chart names it
    std::vector<std::string> files;    // on disk
    const std::string* bytes;          // what every file holds
    const char* loaded;                // the name it is loaded by, or "" for none
  } cases[] = {
      {"a/back.bmp", {"a/back.png"}, &png, "a/back.png"},
      {"b/back.bmp", {"b/BACK.PNG"}, &png, "b/back.png"},
      {"c/pic.png", {"c/pic.bmp"}, &bmp, "c/pic.bmp"},
      {"d/pic.jpg", {"d/pic.jpeg"}, &png, "d/pic.jpeg"},
      {"e/pic", {"e/pic.gif"}, &png, "e/pic.gif"},
      {"f/Sub\\Back.BMP", {"f/sub/back.jpg"}, &png, "f/Sub\\Back.jpg"},
      {"g/back.bmp", {"g/back.png", "g/back.jpg"}, &png, "g/back.png"},
      {"h/back.png", {"h/back.png", "h/back.bmp"}, &png, "h/back.png"},
      {"i/gone.bmp", {"i/gone.wav"}, &png, ""},
  };
  for (const auto& c : cases) {
    for (const std::string& file : c.files) dir.Write(file, *c.bytes);
    log.clear();
    const CDIB* image = Load(c.named);
    const std::string path = (dir.path() / c.named).string();
    if (c.loaded[0] == '\0') {
      EXPECT_EQ(image, nullptr) << c.named;
      EXPECT_EQ(log.text(), "CDDraw::LoadBmp " + path + " Open Error\n");
      continue;
    }
    ASSERT_NE(image, nullptr) << c.named << ": " << log.text();
    EXPECT_EQ(std::string(image->szName), (dir.path() / c.loaded).string()) << c.named;
    EXPECT_EQ(log.text(), "") << c.named;
  }
}

TEST_F(ImageFiles, TransparentPixelsLieOverBlack) {
  // Opaque red, red at half and at a quarter, transparent white, opaque black.
  const Picture picture{5, 1, {0xFF0000, 0xFF0000, 0xFF0000, 0xFFFFFF, 0x000000}};
  const std::vector<std::uint8_t> alpha = {255, 128, 64, 0, 255};
  const std::vector<std::uint32_t> expected = {0xFF0000, 0x800000, 0x400000, 0x000000, 0x000000};
  for (const char* format : {"png", "webp", "tga"}) {
    dir.Write(std::string("alpha.") + format, ImageMagickFile(picture, alpha, format, "-define webp:lossless=true"));
    const CDIB* image = Load(std::string("alpha.") + format);
    ASSERT_NE(image, nullptr) << format << ": " << log.text();
    EXPECT_EQ(Drawn(*image), expected) << format;
  }
  // GIF has one transparent colour and no partial alpha.
  const std::vector<std::uint8_t> keyed = {255, 255, 255, 0, 255};
  dir.Write("keyed.gif", ImageMagickFile(picture, keyed, "gif"));
  const CDIB* gif = Load("keyed.gif");
  ASSERT_NE(gif, nullptr) << log.text();
  EXPECT_EQ(Drawn(*gif), (std::vector<std::uint32_t>{0xFF0000, 0xFF0000, 0xFF0000, 0x000000, 0x000000}));
}

std::string Be32(std::uint32_t value) {
  return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
          static_cast<char>(value)};
}

// A PNG signature and header chunk claiming width × height RGBA, then `tail`.
std::string PngHeader(std::uint32_t width, std::uint32_t height, const std::string& tail) {
  return std::string("\x89PNG\r\n\x1a\n", 8) + Be32(13) + "IHDR" + Be32(width) + Be32(height) +
         std::string("\x08\x06\x00\x00\x00", 5) + Be32(0) + tail;
}

TEST_F(ImageFiles, DamagedAndOversizedFilesAreRefusedWithOneLine) {
  const std::string png = ImageMagickFile(Blocks(), {}, "png");
  const std::string jpeg = ImageMagickFile(Blocks(), {}, "jpg");
  const std::string padding(200, '\0');
  const struct {
    const char* why;
    std::string bytes;
  } cases[] = {
      {"no format's content", "hello, this is not a picture at all"},
      {"a PNG cut in half", png.substr(0, png.size() / 2)},
      {"a JPEG cut after its headers", jpeg.substr(0, 200)},
      {"a PNG of more pixels than allowed", PngHeader(60000, 60000, padding)},
      {"a PNG of more pixels than deflate makes of its bytes", PngHeader(3000, 3000, padding)},
      {"a PNG of no pixels", PngHeader(0, 16, padding)},
      {"a GIF of more pixels than LZW makes of its bytes",
       std::string("GIF89a\xA0\x0F\xA0\x0F\x00\x00\x00,\x00\x00\x00\x00\xA0\x0F\xA0\x0F\x00\x02", 24) + padding},
      {"a JPEG of more pixels than allowed",
       std::string("\xFF\xD8\xFF\xC0\x00\x11\x08\xEA\x60\xEA\x60\x03", 12) + padding},
      {"a TGA of more pixels than its bytes", std::string("\x00\x00\x02\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x04\x00\x04\x18\x00", 18) + padding},
  };
  for (const auto& c : cases) {
    dir.Write("bad.png", c.bytes);
    log.clear();
    EXPECT_EQ(Load("bad.png"), nullptr) << c.why;
    EXPECT_EQ(log.text(), "CDDraw::LoadBmp " + (dir.path() / "bad.png").string() + " FormatError\n") << c.why;
  }
}

}  // namespace
