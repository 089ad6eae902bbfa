// An image file of any content (BMP, or another format the imaging component decodes) loaded
// by CDIB, then drawn whole, shrunk, enlarged and in part.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_scratch.h"
#include "platform/gdi32/gdi32.h"
#include "video/dib.h"

namespace {

constexpr int kSide = 64;

// Sizes from a header can be anything; the rectangles below stay clear of integer overflow.
int Clamped(long long value) { return static_cast<int>(value < 0 ? 0 : value > (1 << 20) ? (1 << 20) : value); }

void Draw(const CDIB& dib) {
  std::vector<std::uint32_t> pixels(kSide * kSide);
  HDC dc = GdiCreatePixelDC(pixels.data(), kSide, kSide, kSide * 4);
  const int width = Clamped(dib.GetWidth());
  const int height = Clamped(dib.GetHeight() < 0 ? -static_cast<long long>(dib.GetHeight()) : dib.GetHeight());
  const RECT whole{0, 0, width, height};
  const RECT screen{0, 0, kSide, kSide};
  const RECT small{3, 5, 9, 8};
  const RECT beyond{width / 2, height / 2, width + 7, height + 3};
  const RECT mirrored{kSide, kSide, 0, 0};
  dib.StretchRectTo(dc, &screen, &whole);
  dib.StretchRectTo(dc, &whole, &whole);
  dib.StretchRectTo(dc, &screen, &small);
  dib.StretchRectTo(dc, &small, &beyond);
  dib.StretchRectTo(dc, &mirrored, &whole);
  DeleteDC(dc);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  SilenceDebugOutput();
  const std::string path = WriteScratchFile("image.bmp", data, size);
  CDIB dib;
  if (dib.LoadFile(path.c_str()) == 0) Draw(dib);
  return 0;
}
