// A chart text of any content, loaded by ChartLoader under each of the compared limits and held to
// the plain reference loader (tests/chart/reference_loader.h): any difference in the play lists,
// times, slots or header values aborts. An image lies beside the chart, so that image events
// point at a loaded image as well as at cuts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_scratch.h"
#include "sound/sound_device.h"
#include "tests/chart/reference_loader.h"
#include "video/screen.h"

namespace {

const char kImage[] =
    "BM\x46\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x02\0\0\0\x02\0\0\0\x01\0\x18\0\0\0\0\0\x10\0\0\0"
    "\x13\x0b\0\0\x13\x0b\0\0\0\0\0\0\0\0\0\0\xff\0\0\0\xff\0\0\0\0\0\xff\0\xff\xff\xff\0\0\0";

struct Devices {
  CDSound sound;
  CDDraw draw;
};

Devices& TheDevices() {
  static Devices* devices = [] {
    SilenceDebugOutput();
    WriteScratchFile("a.bmp", reinterpret_cast<const std::uint8_t*>(kImage), sizeof kImage - 1);
    return new Devices;
  }();
  return *devices;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Devices& devices = TheDevices();
  const std::string path = WriteScratchFile("chart.bme", data, size);
  for (const NamedLimits& limits : kComparedLimits) {
    const std::string difference = CompareLoaders(path, 0, limits.limits, &devices.draw, &devices.sound);
    if (!difference.empty()) {
      std::fprintf(stderr, "chart loaders differ (%s): %s\n", limits.name, difference.c_str());
      std::abort();
    }
  }
  return 0;
}
