/*
 * Turns the command line into a RenderSettings, stopping at the first thing wrong with a single
 * error text. ParseRenderOptions lets getopt_long walk the words and hands each option to
 * TakeOption, which stores the value and, for numbers and random values, checks it. What is left
 * over must be exactly one word, the chart, and the output path must be of a kind that can be
 * made. Settings are filled as the options are read, so after a false return or a help request
 * they may be incomplete.
 */
#include "tools/velmora-render/render_options.h"

#include <getopt.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "platform/kernel32/random.h"
#include "tools/velmora-render/render_output.h"

const char kRenderUsage[] =
    "usage: velmora-render CHART -o OUT [-N MEASURE] [-M SPEED] [-B VALUES] [--fps N] [--scale K] [--tail SECONDS] [-q]\n"
    "  OUT: .wav or .flac (sound), .mp4, .mkv or .webm (video through ffmpeg), or a name without an\n"
    "       extension (or with a final /): a folder of PNG frames with audio.wav\n"
    "  -N MEASURE  start at this measure      -M SPEED  scroll speed, 0.1 to 8 (the player's rule)\n"
    "  -B VALUES   the values of the chart's #RANDOM lines in file order, as 2,1 (the player's -B)\n"
    "  --fps N     frames per second, 1 to 240 (60)   --scale K  enlarge the picture K times, 1 to 8 (1)\n"
    "  --tail S    seconds of sound after the chart's end at most (5)   -q  print errors only\n"
    "  -h, --help  this text   --version  the version\n"
    "Exit status: 0 (a line says when sounds or images the chart names are missing), 1 after an error\n"
    "line, 2 for a usage error.\n";

namespace {

constexpr int kMaxFps = 240;
constexpr int kMaxScale = 8;
constexpr double kMaxTailSeconds = 3600;

// Starting at 256 keeps these codes clear of the one-letter options, since getopt_long returns
// both through the same int.
enum LongOnly { kFps = 256, kScale, kTail };

const option kOptions[] = {
    {"output", required_argument, nullptr, 'o'}, {"fps", required_argument, nullptr, kFps},
    {"scale", required_argument, nullptr, kScale}, {"tail", required_argument, nullptr, kTail},
    {"quiet", no_argument, nullptr, 'q'},          {"help", no_argument, nullptr, 'h'},
    {nullptr, 0, nullptr, 0},
};

bool ReadInt(const char* text, long low, long high, int* value) {
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text, &end, 10);
  // Text without digits leaves end at its start, and trailing characters, as in 60x, leave it
  // short of the terminator. errno reports a number too large for long; it is cleared first
  // because strtol does not reset it.
  if (end == text || *end != '\0' || errno != 0 || v < low || v > high) return false;
  *value = static_cast<int>(v);
  return true;
}

bool ReadSeconds(const char* text, double* value) {
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  // An overflow such as 1e999 comes back infinite and fails isfinite; so does nan, which the two
  // range comparisons would let through.
  if (end == text || *end != '\0' || !std::isfinite(v) || v < 0 || v > kMaxTailSeconds) return false;
  *value = v;
  return true;
}

// One option's value into the settings; false with *error set.
bool TakeOption(int option, const char* value, RenderSettings* s, std::string* error) {
  bool ok = true;
  std::int32_t randomValues[kMaxFixedRandomValues];
  switch (option) {
    case 'o': s->outputPath = value; ok = !s->outputPath.empty(); break;
    case 'N': ok = ReadInt(value, 0, 999, &s->startMeasure); break;
    case 'M': s->speed = value; s->speedGiven = true; break;
    // The array is only scratch for this check; the settings keep the text itself.
    case 'B': s->randomValues = value; ok = PlatformReadRandomValues(value, randomValues) >= 0; break;
    case 'q': s->quiet = true; break;
    case kFps: ok = ReadInt(value, 1, kMaxFps, &s->fps); break;
    case kScale: ok = ReadInt(value, 1, kMaxScale, &s->scale); break;
    case kTail: ok = ReadSeconds(value, &s->tailSeconds); break;
    default: *error = "unknown option (see --help)"; return false;
  }
  if (!ok) *error = std::string("bad value '") + value + "' (see --help)";
  return ok;
}

}  // namespace

bool ParseRenderOptions(int argc, char** argv, RenderSettings* settings, bool* help, std::string* error) {
  *help = false;
  optind = 1;
  // Silences getopt's own message, so the caller's error line is the only one.
  opterr = 0;
  for (int c; (c = getopt_long(argc, argv, "o:N:M:B:qh", kOptions, nullptr)) != -1;) {
    // Help ends the parse at once: later words are not checked, and a missing chart or output is
    // no error.
    if (c == 'h') {
      *help = true;
      return true;
    }
    if (c == '?' || c == ':') {
      *error = "unknown option or missing value: " + std::string(argv[optind - 1]) + " (see --help)";
      return false;
    }
    if (!TakeOption(c, optarg == nullptr ? "" : optarg, settings, error)) return false;
  }
  // GNU getopt_long by default moves the options ahead of the other words, so the chart may stand
  // before, between or after them.
  if (optind != argc - 1) {
    *error = optind == argc ? "no chart given (see --help)" : "more than one chart given (see --help)";
    return false;
  }
  settings->chartPath = argv[optind];
  if (settings->outputPath.empty()) {
    *error = "no output given: -o OUT (see --help)";
    return false;
  }
  // Refusing here makes a wrong extension a usage error before any output is opened.
  if (OutputKindOf(settings->outputPath) == OutputKind::kRefused) {
    *error = RefusedOutputError(settings->outputPath) + " (see --help)";
    return false;
  }
  return true;
}
