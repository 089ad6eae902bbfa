// velmora-dump CHART: loads and compiles a chart, without a window or a sound device, and
// prints it as JSON on standard output as it goes. Exit status 0, or 1 with a message on
// standard error when the chart cannot be read, does not compile or the output cannot be
// written; 2 for a wrong command line.
#include <cstdio>
#include <memory>

#include "chart/chart.h"
#include "tools/chart_json.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: velmora-dump CHART\n");
    return 2;
  }
  const char* path = argv[1];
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
