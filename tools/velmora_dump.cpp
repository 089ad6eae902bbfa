// velmora-dump [--random VALUES] CHART: loads and compiles a chart, without a window or a
// sound device, and prints it as JSON on standard output as it goes. VALUES ("2,1") are those
// of the chart's #RANDOM lines in file order; without them each run draws anew. Exit status 0, or 1 with a message on
// standard error when the chart cannot be read, does not compile or the output cannot be
// written; 2 for a wrong command line.
#include <cstdio>
#include <cstring>
#include <memory>

#include "chart/chart.h"
#include "platform/kernel32/random.h"
#include "tools/chart_json.h"

int main(int argc, char** argv) {
  const bool random = argc == 4 && std::strcmp(argv[1], "--random") == 0;
  if ((argc != 2 && !random) || (random && !PlatformRandomUseFixedText(argv[2]))) {
    std::fprintf(stderr, "usage: velmora-dump [--random VALUES] CHART  (VALUES: 2,1 and the like)\n");
    return 2;
  }
  const char* path = argv[argc - 1];
  // No devices: the chart names its sounds and images but loads none of them.
  auto chart = std::make_unique<CBMS>(nullptr, nullptr);
  if (chart->Load(path, 0) == 0) {
    std::fprintf(stderr, "velmora-dump: cannot read %s\n", path);
    return 1;
  }
  if (chart->Compile() != 0) {
    std::fprintf(stderr, "velmora-dump: %s does not compile: it has no data after measure 000\n",
                 path);
    return 1;
  }
  if (!WriteChartJson(*chart, stdout) || std::fflush(stdout) != 0) {
    std::fprintf(stderr, "velmora-dump: cannot write the output\n");
    return 1;
  }
  return 0;
}
