// velmora-render CHART -o OUT [options]: a chart to sound and video, through the player's own
// start-up and frame drawing on the virtual clock, the headless screen and the offline mixer.
// Deterministic: the same chart and options give the same sound bytes and pictures. Exit
// status 0, 1 after one error line, 2 after one line on a wrong command line.
#include <stdlib.h>

#include <cstdio>

#include "common/program_info.h"
#include "platform/kernel32/console_control.h"
#include "tools/velmora-render/render_options.h"
#include "tools/velmora-render/render_session.h"

namespace {

constexpr int kUsageStatus = 2;

// Ctrl+C, a closed terminal, kill or timeout: the render stops within a frame, or within a file
// while it loads, and leaves no output.
BOOL InterruptOnConsoleEvent(DWORD) {
  InterruptRender();
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (IsVersionOption(argv[i])) {
      PrintVersion("velmora-render");
      return 0;
    }
  }
  RenderSettings settings;
  bool help = false;
  std::string error;
  if (!ParseRenderOptions(argc, argv, &settings, &help, &error)) {
    std::fprintf(stderr, "velmora-render: %s\n", error.c_str());
    return kUsageStatus;
  }
  if (help) {
    std::fputs(kRenderUsage, stdout);
    return 0;
  }
  // The window system then keeps windows as records, with no display, whatever the session has.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  SetConsoleCtrlHandler(InterruptOnConsoleEvent, TRUE);
  return RunRender(settings);
}
