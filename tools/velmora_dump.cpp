// velmora-dump [--random VALUES] CHART: loads and compiles a chart, without a window or a
// sound device, and prints it as JSON on standard output as it goes. VALUES ("2,1") are those
// of the chart's #RANDOM lines in file order; without them each run draws anew. Exit status 0,
// or 1 with a message on standard error when the chart cannot be read, does not compile or the
// output cannot be written; 2 with one line for a wrong command line.
#include <cstdio>
#include <cstring>
#include <memory>

#include "chart/chart.h"
#include "common/program_info.h"
#include "platform/kernel32/kernel32.h"
#include "platform/kernel32/random.h"
#include "tools/chart_json.h"

namespace {

const char kUsage[] =
    "usage: velmora-dump [--random VALUES] CHART\n"
    "Loads and compiles CHART (no sounds or images are loaded) and prints it as JSON: the header,\n"
    "the measure table and the play lists, times in milliseconds. The diagnostic lines of the\n"
    "load go to standard error.\n"
    "  --random VALUES  the values the chart's #RANDOM lines take in file order, such as 2,1\n"
    "  -h, --help       this text\n"
    "  --version        the version\n"
    "Exit status: 0, 1 when the chart cannot be read or does not compile, 2 for a usage error.\n";

constexpr int kUsageStatus = 2;

bool UsageError(const char* problem, const char* argument) {
  std::fprintf(stderr, "velmora-dump: %s%s (see velmora-dump --help)\n", problem, argument);
  return false;
}

// The command line into *path (and the random values into the platform's source); false after
// the error line.
bool ReadArguments(int argc, char** argv, const char** path) {
  *path = nullptr;
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    if (std::strcmp(argument, "--random") == 0) {
      if (++i == argc) return UsageError("--random needs VALUES", "");
      if (!PlatformRandomUseFixedText(argv[i])) return UsageError("bad --random values: ", argv[i]);
    } else if (argument[0] == '-' && argument[1] != '\0') {
      return UsageError("unknown option ", argument);
    } else if (*path != nullptr) {
      return UsageError("more than one chart: ", argument);
    } else {
      *path = argument;
    }
  }
  return *path != nullptr || UsageError("no chart given", "");
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (IsHelpOption(argv[i])) return std::fputs(kUsage, stdout) < 0 ? 1 : 0;
    if (IsVersionOption(argv[i])) {
      PrintVersion("velmora-dump");
      return 0;
    }
  }
  const char* path = nullptr;
  if (!ReadArguments(argc, argv, &path)) return kUsageStatus;
  ShowDebugOutput(true);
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
