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
  std::string line = JoinArguments(argc, argv);
  // A start that only hands over, as an editor's, shows nothing and may run where no display is.
  if (OnlyHandsOver(line.c_str())) return WinMain(nullptr, nullptr, line.data(), 0) & 0xFF;
  const UserDisplay display = UserAskDisplay();
  if (!display.named) {
    std::fprintf(stderr,
                 "velmora needs a display (DISPLAY or WAYLAND_DISPLAY); to run headless, set SDL_VIDEODRIVER=dummy\n");
    return kNoDisplayStatus;
  }
  // A display that does not answer must not leave a copy playing with no window to show it.
  if (!display.failure.empty()) {
    std::fprintf(stderr, "velmora cannot open the display %s: %s\n", display.name.c_str(),
                 display.failure.c_str());
    return kNoDisplayStatus;
  }
  return WinMain(nullptr, nullptr, line.data(), 0) & 0xFF;
}
