#include "tests/playback/playback_rig.h"

#include "app/app_globals.h"
#include "platform/dsound/dsound_control.h"
#include "platform/kernel32/clock.h"
#include "platform/user32/resources.h"
#include "platform/user32/user32.h"
#include "platform/winmm/winmm.h"
#include "playback/frame_update.h"
#include "playback/playback_state.h"
#include "video/sprites.h"

namespace {

constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

void CopyBuiltInBitmap(CDDraw& screen, WORD id, int width, int height, int part) {
  ASSERT_EQ(screen.CreatePart(part, width, height), 0);
  HBITMAP bitmap = LoadBitmapA(nullptr, MAKEINTRESOURCEA(id));
  ASSERT_NE(bitmap, nullptr);
  screen.CopyBitmapToPart(bitmap, width, height, part);
  DeleteObject(bitmap);
}

DDrawPixels PixelsOf(IDirectDrawSurface7* surface) {
  DDrawPixels p{};
  EXPECT_TRUE(DDrawGetPixels(surface, &p));
  return p;
}

std::uint32_t PixelAt(const DDrawPixels& p, int x, int y) {
  return p.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(p.pitchBytes / 4) + x];
}

void ResetPlaybackVariables() {
  g_dBpm = 130.0;
  g_fScrollScale = 1.0f;
  g_nPlayers = 1;
  g_nStartMeasure = -1;
  g_nStartTick = g_nSampleTick = g_nPauseTick = 0;
  g_nSeekOffset = 0;
  g_bPaused = 1;
  g_bPlaying = 0;
  g_pAnchor = nullptr;
  UpdateScrollRate();
}

}  // namespace

void PlaybackRig::SetUp() {
  PlatformClockUseVirtual(1000000);
  DSoundSetOutput(DSoundOutput::kOffline);
  window = CreateWindowExA(0, "Velmora_QX", "Now Initializing & Loading...", kWindowStyle, CW_USEDEFAULT, 0,
                           CW_USEDEFAULT, 0, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  sound = new CDSound;
  ASSERT_EQ(sound->Init(window), 0);
  screen = new CDDraw;
  ASSERT_EQ(screen->Init(window, -1, -1, 452, 280), 0);
  CopyBuiltInBitmap(*screen, 111, 64, 48, kPartSprites);
  CopyBuiltInBitmap(*screen, 112, 452, 280, kPartBackground);
  for (int part : {kPartBaseLayer, kPartPoorLayer, kPartOverlayLayer}) {
    ASSERT_EQ(screen->CreatePart(part, 256, 256), 0);
    screen->FillPart(part, 0);
  }
  g_pDDraw = screen;
  g_pDSound = sound;
}

void PlaybackRig::TearDown() {
  ReleasePlayLists();
  CBMS::FreePlayList(&g_pBarList, &g_nBarCount);
  delete chart;
  delete sound;
  delete screen;
  chart = nullptr;
  sound = nullptr;
  screen = nullptr;
  g_pBMS = nullptr;
  g_pDDraw = nullptr;
  g_pDSound = nullptr;
  DestroyWindow(window);
  window = nullptr;
  ResetPlaybackVariables();
  DSoundSetOutput(DSoundOutput::kDevice);
  PlatformClockUseReal();
}

void PlaybackRig::Play(const std::string& chartText) {
  const std::string path = dir.Write("chart.bme", chartText).string();
  chart = new CBMS(screen, sound);
  g_pBMS = chart;
  ASSERT_GT(chart->Load(path.c_str(), 0), 0);
  ASSERT_EQ(chart->Compile(), 0);
  ReleasePlayLists();
  PreparePlayback();
  ASSERT_EQ(SeekPlayback(g_nStartMeasure, &g_nSeekOffset), 0);
  g_nStartTick = g_nSampleTick = timeGetTime();
  g_bPaused = 0;
  g_bPlaying = 1;
  chartTimeNow = g_nSeekOffset;
}

void PlaybackRig::Frame(int t) {
  if (t > chartTimeNow) PlatformClockAdvance(static_cast<std::uint32_t>(t - chartTimeNow));
  chartTimeNow = std::max(t, chartTimeNow);
  UpdatePlayback();
}

std::uint32_t PlaybackRig::Back(int x, int y) const { return PixelAt(PixelsOf(screen->pBack), x, y); }

int PlaybackRig::FirstRowOf(int x, std::uint32_t colour, int from) const {
  const DDrawPixels p = PixelsOf(screen->pBack);
  for (int y = from; y < p.height; ++y) {
    if (PixelAt(p, x, y) == colour) return y;
  }
  return -1;
}

bool PlaybackRig::ShowsGlyph(int sprite, int x, int y) const {
  const DDrawPixels back = PixelsOf(screen->pBack);
  const DDrawPixels sheet = PixelsOf(screen->pPart[kPartSprites]);
  const RECT& cell = kSpriteRects[sprite];
  for (int dy = 0; dy < cell.bottom - cell.top; ++dy) {
    for (int dx = 0; dx < cell.right - cell.left; ++dx) {
      if (PixelAt(back, x + dx, y + dy) != PixelAt(sheet, cell.left + dx, cell.top + dy)) return false;
    }
  }
  return true;
}

bool PlaybackRig::AllOf(const RECT& area, std::uint32_t colour) const {
  const DDrawPixels p = PixelsOf(screen->pBack);
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      if (PixelAt(p, x, y) != colour) return false;
    }
  }
  return true;
}
