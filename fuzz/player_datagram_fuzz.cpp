// A datagram of any content arriving at the player's own window socket, as a second start or
// any other program of the user could send it: taken in by the player's queue, dispatched to
// its window procedure by the main loop's pass, and a frame drawn after it, headless on the
// virtual clock. The window does not take three commands here: the remote quit and the lock,
// after which every input would meet a player that takes nothing, and the open dialog, which
// waits for a person.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/app_globals.h"
#include "app/frame_counter.h"
#include "app/main_loop.h"
#include "app/start_up.h"
#include "app/window/messages.h"
#include "fuzz/fuzz_scratch.h"
#include "fuzz/window_socket.h"
#include "platform/dsound/dsound_control.h"
#include "platform/kernel32/clock.h"
#include "platform/user32/user32_control.h"
#include "playback/playback_state.h"
#include "video/screen.h"

namespace {

constexpr std::uint32_t kFrameMilliseconds = 16;
const char kChart[] = "#TITLE fuzz\n#BPM 120\n#WAV01 a.wav\n#00111:01\n#00211:0101\n#00311:01\n";

void IgnoreBox(HWND, const char*, const char*, UINT, void*) {}

int StartedPlayer() {
  SilenceDebugOutput();
  UseScratchRuntimeDirectory();
  PlatformClockUseVirtual(1000000);
  DSoundSetOutput(DSoundOutput::kOffline);
  SetMessageBoxListener(IgnoreBox, nullptr);
  const std::string chart = WriteScratchFile("chart.bme", reinterpret_cast<const std::uint8_t*>(kChart), sizeof kChart - 1);
  g_bPlaying = 1;
  int exitCode = 0;
  if (!StartPlayer(chart.c_str(), -1, -1, &exitCode)) std::abort();
  for (const UINT left : {WM_REMOTE_QUIT, WM_REMOTE_LOCK, WM_REMOTE_OPEN}) ChangeWindowMessageFilterEx(g_hWnd, left, MSGFLT_DISALLOW, nullptr);
  EnterMainLoop();
  return ConnectToOnlyWindowSocket();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const int sender = StartedPlayer();
  static CFrameCounter counter;
  if (g_pDDraw == nullptr) return 0;
  SendWindowInput(sender, g_hWnd, data, size);
  int quitCode = 0;
  if (DispatchPendingMessages(&quitCode) || g_pDDraw == nullptr) return 0;
  DrawFrame(&counter);
  g_pDDraw->Present();
  PlatformClockAdvance(kFrameMilliseconds);
  return 0;
}
