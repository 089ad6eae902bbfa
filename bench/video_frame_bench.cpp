// One busy frame composed and presented by CDDraw, against a plain memcpy of a 452 × 280 frame
// measured in the same run. Each benchmark reports its time per frame as "x_memcpy", a multiple
// of the memcpy's (target: under 10). The frame is drawn with pictures in both image layers
// (images:1) and with the layers left black (images:0), as a chart without images leaves them.
//
// Runs headless (SDL's dummy video driver) on the virtual clock, so Present's pacing never
// sleeps for real: what is measured is the drawing and the copy to the screen.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "bench/frame_memcpy_baseline.h"
#include "bench/ns_per_iteration.h"
#include "platform/ddraw/ddraw_control.h"
#include "platform/kernel32/clock.h"
#include "platform/user32/resources.h"
#include "platform/user32/user32.h"
#include "tests/support/plain_window_class.h"
#include "video/glyph_text.h"
#include "video/screen.h"
#include "video/sprites.h"

namespace {

constexpr int kFrameWidth = 452;
constexpr int kFrameHeight = 280;
constexpr int kSprites = 300;

double g_memcpyNsPerFrame = 0;  // set by the baseline, which runs first

void BM_MemcpyFrame(benchmark::State& state) { g_memcpyNsPerFrame = FrameMemcpyNs(state); }

void LoadPart(CDDraw& screen, WORD id, int width, int height, int part) {
  HBITMAP bitmap = LoadBitmapA(nullptr, MAKEINTRESOURCEA(id));
  screen.CreatePart(part, width, height);
  screen.CopyBitmapToPart(bitmap, width, height, part);
  DeleteObject(bitmap);
}

// An image layer with a pattern; the overlay's has black holes that the keyed copy skips.
void FillLayer(CDDraw& screen, int part, bool holes) {
  screen.CreatePart(part, 256, 256);
  DDrawPixels p{};
  DDrawGetPixels(screen.pPart[part], &p);
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      const bool hole = holes && (x / 16 + y / 16) % 2 == 0;
      p.pixels[y * 256 + x] = hole ? 0 : static_cast<std::uint32_t>(x << 16 | y << 8 | 0x40);
    }
  }
}

// The playfield as the frame update draws it: notes in the lanes, bar lines with their measure
// numbers, markers, both image layers and the counters.
void ComposeBusyFrame(CDDraw& screen, int frame) {
  static const int kLaneX[] = {21, 29, 37, 44, 52, 59, 67, 74};
  static const int kLaneSprite[] = {kSpriteWhiteNote, kSpriteBlueNote, kSpriteWhiteNote, kSpriteBlueNote,
                                    kSpriteWhiteNote, kSpriteBlueNote, kSpriteWhiteNote, kSpriteRedNote};
  screen.Blt(0, 0, nullptr, kPartBackground);
  for (int i = 0; i < kSprites; ++i) {
    const int y = 1 + (i * 7 + frame) % 265;
    if (i % 30 == 0) {
      screen.BltKeyed(20, y, &kSpriteRects[kSpriteBarLine], kPartSprites);
      if (y >= 7) DrawGlyphText(screen, "123", 3, 1, y - 6, GlyphCopy::kKeyed);
    } else {
      const int lane = i % 8;
      screen.Blt(kLaneX[lane], y, &kSpriteRects[kLaneSprite[lane]], kPartSprites);
    }
  }
  screen.Blt(195, 1, nullptr, kPartBaseLayer);
  screen.BltKeyed(195, 1, nullptr, kPartOverlayLayer);
  DrawGlyphText(screen, " 1", 2, 218, 258, GlyphCopy::kOpaque);
  screen.Blt(230, 258, &kSpriteRects[kSpriteColon], kPartSprites);
  DrawGlyphText(screen, "05", 2, 236, 258, GlyphCopy::kOpaque);
  DrawGlyphText(screen, "12", 2, 218, 269, GlyphCopy::kOpaque);
  screen.Blt(230, 269, &kSpriteRects[kSpriteSlash], kPartSprites);
  DrawGlyphText(screen, "105", 3, 236, 269, GlyphCopy::kOpaque);
  DrawGlyphText(screen, "130.00", 6, 285, 259, GlyphCopy::kOpaque);
  DrawGlyphText(screen, " 60", 3, 433, 270, GlyphCopy::kOpaque);
}

void BM_ComposeAndPresentBusyFrame(benchmark::State& state) {
  PlatformClockUseVirtual(0);
  RegisterPlainWindowClass("Velmora_QX");
  const HWND window = CreateWindowExA(0, "Velmora_QX", "bench", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, 0, 0, 100,
                                      100, nullptr, nullptr, nullptr, nullptr);
  {
    CDDraw screen;
    screen.Init(window, 100, 100, kFrameWidth, kFrameHeight);
    LoadPart(screen, 111, 64, 48, kPartSprites);
    LoadPart(screen, 112, kFrameWidth, kFrameHeight, kPartBackground);
    if (state.range(0) != 0) {
      FillLayer(screen, kPartBaseLayer, false);
      FillLayer(screen, kPartOverlayLayer, true);
    } else {
      screen.CreatePart(kPartBaseLayer, 256, 256);
      screen.CreatePart(kPartOverlayLayer, 256, 256);
    }
    int frame = 0;
    const double ns = NsPerIteration(state, [&] {
      ComposeBusyFrame(screen, frame++);
      screen.Present();
    });
    if (g_memcpyNsPerFrame > 0) state.counters["x_memcpy"] = ns / g_memcpyNsPerFrame;
  }
  DestroyWindow(window);
  PlatformClockUseReal();
}

BENCHMARK(BM_MemcpyFrame);
BENCHMARK(BM_ComposeAndPresentBusyFrame)->ArgName("images")->Arg(1)->Arg(0);

}  // namespace
