// The process entry: the arguments joined by one space become the command line that WinMain
// reads, and its result the exit status (-1 becomes 255).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/usage.h"
#include "app/win_main.h"
#include "common/program_info.h"
#include "platform/user32/user32_control.h"

namespace {

constexpr int kNoDisplayStatus = 2;
constexpr int kUsageStatus = 2;
constexpr int kNotAnswered = -1;

bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0';
}

// Without a display the window system could only pretend; a chosen SDL video driver (dummy,
// for headless runs) is taken as the user's intent.
bool HasDisplayOrDriver() { return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY") || IsSet("SDL_VIDEODRIVER"); }

// The display named in the environment, "" when only a driver was.
std::string DisplayName() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    if (IsSet(name)) return std::getenv(name);
  }
  return "";
}

std::string JoinArguments(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  return line;
}

// Options end where the chart path begins: at a word that is no option, or a path from the root.
bool IsOptionWord(const char* word) {
  return word[0] == '-' || (word[0] == '/' && std::strchr(word + 1, '/') == nullptr);
}

// --help and --version among the options, answered with no display; any other word that begins
// with "--" is no option of the player. kNotAnswered when the player is to run.
int AnswerInfoOptions(int argc, char** argv) {
  for (int i = 1; i < argc && IsOptionWord(argv[i]); ++i) {
    if (IsHelpOption(argv[i])) {
      std::fputs(kPlayerUsage, stdout);
      return 0;
    }
    if (IsVersionOption(argv[i])) {
      PrintVersion("velmora");
      return 0;
    }
    if (std::strncmp(argv[i], "--", 2) == 0) {
      std::fprintf(stderr, "velmora: unknown option %s (see velmora --help)\n", argv[i]);
      return kUsageStatus;
    }
  }
  return kNotAnswered;
}

}  // namespace

int main(int argc, char** argv) {
  const int answered = AnswerInfoOptions(argc, argv);
  if (answered != kNotAnswered) return answered;
  if (!HasDisplayOrDriver()) {
    std::fprintf(stderr,
                 "velmora needs a display (DISPLAY or WAYLAND_DISPLAY); to run headless, set SDL_VIDEODRIVER=dummy\n");
    return kNoDisplayStatus;
  }
  // A display that does not answer must not leave a copy playing with no window to show it.
  const std::string failure = UserDisplayFailure();
  if (!failure.empty()) {
    std::fprintf(stderr, "velmora cannot open the display %s: %s\n", DisplayName().c_str(), failure.c_str());
    return kNoDisplayStatus;
  }
  std::string line = JoinArguments(argc, argv);
  return WinMain(nullptr, nullptr, line.data(), 0) & 0xFF;
}
