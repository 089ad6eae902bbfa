#include "app/main_loop.h"

#include <cstdio>

#include "app/app_globals.h"
#include "app/chart_watch.h"
#include "app/shut_down.h"
#include "platform/user32/user32.h"
#include "platform/winmm/winmm.h"
#include "playback/frame_update.h"
#include "playback/playback_state.h"
#include "video/glyph_text.h"
#include "video/screen.h"

namespace {
constexpr int kFpsX = 433;  // three 6-pixel cells right of the background's FPS label
constexpr int kFpsY = 270;
}  // namespace

void EnterMainLoop() {
  g_TimeCaps = {0, 0};
  timeGetDevCaps(&g_TimeCaps, sizeof g_TimeCaps);
  timeBeginPeriod(g_TimeCaps.wPeriodMin);
  if (g_bPlaying == 1) {
    g_nPauseTick = 0;
    g_bPaused = 0;
  }
  g_nSampleTick = g_nStartTick = timeGetTime();
}

void DrawFrame(CFrameCounter* pCounter) {
  UpdatePlayback();
  pCounter->Tick();
  char text[20];
  std::snprintf(text, sizeof text, "%3u", pCounter->GetFps());
  DrawGlyphText(*g_pDDraw, text, sizeof text, kFpsX, kFpsY, GlyphCopy::kOpaque);
}

bool DispatchPendingMessages(int* pnQuitCode) {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE)) {
    if (GetMessageA(&message, nullptr, 0, 0) == 0) {
      CleanupApp();
      *pnQuitCode = static_cast<int>(message.wParam);
      return true;
    }
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return false;
}

int RunMainLoop() {
  EnterMainLoop();
  CFrameCounter counter;
  int quitCode = 0;
  for (;;) {
    WatchChart(g_hWnd);
    if (DispatchPendingMessages(&quitCode)) break;
    DrawFrame(&counter);
    g_pDDraw->Present();
  }
  return quitCode;
}
