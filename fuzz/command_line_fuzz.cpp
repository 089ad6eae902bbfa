// A command line of any content through both passes of option reading and the search for the
// chart path, with no other copy running, so that nothing is handed over.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/app_globals.h"
#include "app/command_line.h"
#include "app/hand_over.h"
#include "fuzz/fuzz_scratch.h"
#include "playback/playback_state.h"

namespace {

void ResetOptions() {
  g_fScrollScale = 1.0f;
  g_nStartMeasure = -1;
  g_bPlaying = 0;
  g_bIgnoreRemote = 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  SilenceDebugOutput();
  // The program gets its line as a C string: it ends at the first NUL.
  const std::string line(reinterpret_cast<const char*>(data), size);
  const CWndFinder noCopies;
  ResetOptions();
  ReadLockOptions(line.c_str(), noCopies);
  WindowPlace place;
  int exitCode = 0;
  ReadOptions(line.c_str(), noCopies, &place, &exitCode);
  FindChartPath(line.c_str());
  return 0;
}
