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
// Messages dispatched before a frame is drawn at the latest. Another process's posts are
// coalesced in the queue (one of each command), so this is more than a pass ever holds unless
// messages keep coming, and then the frame is not starved by them.
constexpr int kMessagesPerPass = 64;
}  // namespace

void EnterMainLoop() {
  g_TimeCaps = {0, 0};
  timeGetDevCaps(&g_TimeCaps, sizeof g_TimeCaps);
  timeBeginPeriod(g_TimeCaps.wPeriodMin);
  if (g_bPlaying == 1) {
    g_nPauseTick = 0;
    g_bPaused = 0;
  }
  // Both ticks share one reading, so they start with no gap between them.
  g_nSampleTick = g_nStartTick = timeGetTime();
}

void DrawFrame(CFrameCounter* pCounter) {
  UpdatePlayback();
  pCounter->Tick();
  char text[20];
  std::snprintf(text, sizeof text, "%3u", pCounter->GetFps());
  DrawGlyphText(*g_pDDraw, text, sizeof text, kFpsX, kFpsY, GlyphCopy::kOpaque);
}

// Once the main window is destroyed (its objects went with it) the pass draws nothing more and
// waits for the quit message that the destruction posted.
bool DispatchPendingMessages(int* pnQuitCode) {
  MSG message;
  for (int dispatched = 0;; ++dispatched) {
    const bool drawable = g_pDDraw != nullptr;
    if (drawable && (dispatched == kMessagesPerPass || !PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE))) {
      return false;
    }
    if (GetMessageA(&message, nullptr, 0, 0) == 0) {
      CleanupApp();
      *pnQuitCode = static_cast<int>(message.wParam);
      return true;
    }
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

bool WaitForPresent(int* pnQuitCode) {
  for (DWORD sleep; g_pDDraw != nullptr && (sleep = g_pDDraw->SleepBeforePresent()) > 0;) {
    if (MsgWaitForMultipleObjects(0, nullptr, FALSE, sleep, QS_ALLINPUT) == WAIT_OBJECT_0 &&
        DispatchPendingMessages(pnQuitCode)) {
      return true;
    }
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
    if (WaitForPresent(&quitCode)) break;
    g_pDDraw->Present();
  }
  return quitCode;
}
