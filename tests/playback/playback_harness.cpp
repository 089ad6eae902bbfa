/*
 * Runs the playback code without a real device or real time: Start builds the window, sound and
 * screen, LoadChart puts a chart into them, and each Frame moves the clock by hand and updates
 * once. Everything passes through process-wide globals, so only one harness can be live at a time.
 * Start must come first, LoadChart may then be repeated, and Stop puts the globals, mixer and
 * clock back for the next test.
 */
#include "tests/playback/playback_harness.h"

#include <algorithm>

#include "app/app_globals.h"
#include "platform/dsound/dsound_control.h"
#include "platform/kernel32/clock.h"
#include "platform/user32/resources.h"
#include "platform/user32/user32.h"
#include "platform/winmm/winmm.h"
#include "tests/support/plain_window_class.h"
#include "playback/frame_update.h"
#include "playback/playback_state.h"

namespace {

constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

bool CopyBuiltInBitmap(CDDraw& screen, WORD id, int width, int height, int part) {
  if (screen.CreatePart(part, width, height) != 0) return false;
  HBITMAP bitmap = LoadBitmapA(nullptr, MAKEINTRESOURCEA(id));
  if (bitmap == nullptr) return false;
  screen.CopyBitmapToPart(bitmap, width, height, part);
  DeleteObject(bitmap);
  return true;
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

// A false return leaves what was made so far in the members. Stop can still release it, because
// deleting a null pointer does nothing.
bool PlaybackHarness::Start() {
  PlatformClockUseVirtual(1000000);
  DSoundSetOutput(DSoundOutput::kOffline);
  RegisterPlainWindowClass("Velmora_QX");
  window = CreateWindowExA(0, "Velmora_QX", "Now Initializing & Loading...", kWindowStyle, CW_USEDEFAULT, 0,
                           CW_USEDEFAULT, 0, nullptr, nullptr, nullptr, nullptr);
  if (window == nullptr) return false;
  sound = new CDSound;
  screen = new CDDraw;
  g_pDDraw = screen;
  g_pDSound = sound;
  if (sound->Init(window) != 0 || screen->Init(window, -1, -1, 452, 280) != 0) return false;
  if (!CopyBuiltInBitmap(*screen, 111, 64, 48, kPartSprites)) return false;
  if (!CopyBuiltInBitmap(*screen, 112, 452, 280, kPartBackground)) return false;
  for (int part : {kPartBaseLayer, kPartPoorLayer, kPartOverlayLayer}) {
    if (screen->CreatePart(part, 256, 256) != 0) return false;
    screen->FillPart(part, 0);
  }
  return true;
}

void PlaybackHarness::Stop() {
  ReleasePlayLists();
  ReleaseBarList();
  // The chart goes first, since it was constructed with pointers to the screen and the sound.
  delete chart;
  delete sound;
  delete screen;
  chart = nullptr;
  sound = nullptr;
  screen = nullptr;
  g_pBMS = nullptr;
  g_pDDraw = nullptr;
  g_pDSound = nullptr;
  if (window != nullptr) DestroyWindow(window);
  window = nullptr;
  ResetPlaybackVariables();
  DSoundSetOutput(DSoundOutput::kDevice);
  PlatformClockUseReal();
}

bool PlaybackHarness::LoadChart(const std::string& chartText) {
  const std::string path = dir.Write("chart.bme", chartText).string();
  delete chart;
  chart = new CBMS(screen, sound);
  g_pBMS = chart;
  if (chart->Load(path.c_str(), 0) <= 0 || chart->Compile() != 0) return false;
  ReleasePlayLists();
  PreparePlayback();
  if (SeekPlayback(g_nStartMeasure, &g_nSeekOffset) != 0) return false;
  // Equal ticks mean no time has passed yet, so the first frame stands exactly at g_nSeekOffset.
  g_nStartTick = g_nSampleTick = timeGetTime();
  g_bPaused = 0;
  g_bPlaying = 1;
  chartTimeNow = g_nSeekOffset;
  return true;
}

void PlaybackHarness::Frame(int t) {
  // From 3000, Frame(3016) advances 16 ms, while Frame(2990) advances nothing but still updates.
  // Without the test a negative difference would become a huge unsigned step.
  if (t > chartTimeNow) PlatformClockAdvance(static_cast<std::uint32_t>(t - chartTimeNow));
  chartTimeNow = std::max(t, chartTimeNow);
  UpdatePlayback();
}
