// A chart whose load takes long but ends, for the tests that stop a program while it loads:
// the most sound ids a chart can have, each naming a file of its own (one file named by several
// ids would be decoded once) that holds a minute of silence, about 11 KB of FLAC that takes
// tens of milliseconds to decode. Run the program with the sound budget below, which lets each
// decoded sound go once it is made (its 10 MiB are past it), and on one processor
// (OnOneProcessor), where nothing is decoded ahead: the load then takes over a minute and the
// memory of one sound.
#pragma once

#include <sched.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/riff.h"
#include "tests/support/temp_dir.h"

constexpr char kLongLoadBudgetName[] = "VELMORA_SOUND_BUDGET_MB";
constexpr char kLongLoadBudgetMiB[] = "1";

struct LongLoadChart {
  std::string path;             // empty when sox could not make the sound
  std::uintmax_t soundBytes = 0;  // of each file
};

inline std::string BaseThirtySixId(int id) {
  constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  return {kDigits[id / 36], kDigits[id % 36]};
}

inline LongLoadChart WriteLongLoadChart(const TempDir& dir, const std::string& name) {
  const std::filesystem::path first = Sox(dir.path(), "s1.flac", "-n -r 44100 -c 2 {} trim 0 60");
  if (first.empty()) return {};
  std::string chart = "#BPM 120\n";
  std::string data;
  for (int id = 1; id < 36 * 36; ++id) {
    const std::string file = "s" + std::to_string(id) + ".flac";
    if (id > 1) std::filesystem::copy_file(first, dir.path() / file);
    chart += "#WAV" + BaseThirtySixId(id) + " " + file + "\n";
    data += BaseThirtySixId(id);
  }
  chart += "#00101:" + data + "\n";
  return {dir.Write(name, chart).string(), std::filesystem::file_size(first)};
}

// `argv` run through taskset on the first processor this process may use.
inline std::vector<std::string> OnOneProcessor(std::vector<std::string> argv) {
  cpu_set_t set;
  CPU_ZERO(&set);
  int cpu = 0;
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    while (cpu < CPU_SETSIZE - 1 && !CPU_ISSET(cpu, &set)) ++cpu;
  }
  argv.insert(argv.begin(), {"taskset", "-c", std::to_string(cpu)});
  return argv;
}
