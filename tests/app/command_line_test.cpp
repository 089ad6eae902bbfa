// The command line: both passes over a table of lines with no copy running, the path's quotes,
// and what a line forwards to one or two running copies (windows of the class in this process).
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "app/app_globals.h"
#include "app/command_line.h"
#include "app/win_main.h"
#include "app/window/messages.h"
#include "app/window/open_chart.h"
#include "playback/playback_state.h"
#include "tests/app/isolated.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"

namespace {

// One row per line: ReadLockOptions and ReadOptions must leave speed, measure, playing, x and y as
// given, and FindChartPath must return path from the same text. A row shows the default wherever
// its line sets nothing.
struct LineCase {
  const char* line;
  bool ends;
  float speed;
  int measure;
  int playing;
  int x;
  int y;
  const char* path;
};

// ReadOptions writes these globals only for options it meets, so without a reset the -N3 row would
// leave its 3 to the next row. The values equal the table's defaults.
void ResetOptions() {
  g_fScrollScale = 1.0f;
  g_nStartMeasure = -1;
  g_bPlaying = 0;
  g_bIgnoreRemote = 0;
}

TEST(CommandLineTest, OptionsWithNoCopyRunning) {
  const std::string longValue(300, '7');
  const std::string longSpeed = "-M1." + std::string(300, '9');
  // A space ends a token for the path search but not for the number: "-N 12 song.bme" gives
  // measure 12 and also the path "12 song.bme". Speeds are cut to hundredths, not rounded; 2.3
  // lies just under its decimal value in binary, so it becomes 2.29. 0.1 and 8.01 fall back to 0.5
  // while 0.11 and 8 stand. Reading stops at -q, so the -N7 after it leaves measure at 5.
  const LineCase kCases[] = {
      {"", false, 1.0f, -1, 0, -1, -1, ""},
      {"-N3", false, 1.0f, 3, 0, -1, -1, ""},
      {"-N 12 song.bme", false, 1.0f, 12, 0, -1, -1, "12 song.bme"},
      {"-N-4 a.bme", false, 1.0f, -4, 0, -1, -1, "a.bme"},
      {"-N\t 7 a.bme", false, 1.0f, 7, 0, -1, -1, "7 a.bme"},
      {"-N99999999999 a.bme", false, 1.0f, 2147483647, 0, -1, -1, "a.bme"},
      {"-M0.1 a", false, 0.5f, -1, 0, -1, -1, "a"},
      {"-M0.11 a", false, 0.11f, -1, 0, -1, -1, "a"},
      {"-M8 a", false, 8.0f, -1, 0, -1, -1, "a"},
      {"-M8.01 a", false, 0.5f, -1, 0, -1, -1, "a"},
      {"-M a", false, 0.5f, -1, 0, -1, -1, "a"},
      {"-Mabc a", false, 0.5f, -1, 0, -1, -1, "a"},
      {"-M0 a", false, 0.5f, -1, 0, -1, -1, "a"},
      {"-Mnan a", false, 0.5f, -1, 0, -1, -1, "a"},
      {"-M1.555 a", false, 1.55f, -1, 0, -1, -1, "a"},
      {"-M2.3 a", false, 2.29f, -1, 0, -1, -1, "a"},
      {"-M1.15 a", false, 1.14f, -1, 0, -1, -1, "a"},
      {"/p song.bme", false, 1.0f, -1, 1, -1, -1, "song.bme"},
      {"/N12 /m1.5 -P x.bme", false, 1.5f, 12, 1, -1, -1, "x.bme"},
      {"-X100 -Y-20 a", false, 1.0f, -1, 0, 100, -20, "a"},
      {"-X -Y a", false, 1.0f, -1, 0, -1, -1, "a"},
      {"-x100\t-y5 a", false, 1.0f, -1, 0, 100, -1, "a"},  // a tab does not end a token
      {"  \t-P  \t  my song.bme  ", false, 1.0f, -1, 1, -1, -1, "my song.bme  "},
      {"\"/tmp/my song.bme\"", false, 1.0f, -1, 0, -1, -1, "\"/tmp/my song.bme\""},
      {"-P /home/me/my song.bme", false, 1.0f, -1, 1, -1, -1, "/home/me/my song.bme"},
      {"/tmp", false, 1.0f, -1, 0, -1, -1, ""},  // a folder is no chart: /T, an option of no meaning
      {"/opt -Q", true, 1.0f, -1, 0, -1, -1, ""},
      {"-R -S -Z a.bme", false, 1.0f, -1, 0, -1, -1, "a.bme"},
      {"-D a.bme", false, 1.0f, -1, 0, -1, -1, "a.bme"},
      {"-", false, 1.0f, -1, 0, -1, -1, ""},
      {"-Q song.bme", true, 1.0f, -1, 0, -1, -1, "song.bme"},
      {"-N5 -q -N7", true, 1.0f, 5, 0, -1, -1, ""},
  };
  const CWndFinder noCopy;
  for (const LineCase& c : kCases) {
    ResetOptions();
    WindowPlace place;
    int exitCode = 0;
    // The lock pass goes first, over the whole line, so that a -D anywhere counts before other
    // options are acted on.
    ReadLockOptions(c.line, noCopy);
    EXPECT_EQ(ReadOptions(c.line, noCopy, &place, &exitCode), c.ends) << c.line;
    if (c.ends) {
      // The exit code is checked only for lines that end the start; for the others it has no
      // expected value.
      EXPECT_EQ(exitCode, 1) << c.line;
    }
    EXPECT_EQ(g_fScrollScale, c.speed) << c.line;
    EXPECT_EQ(g_nStartMeasure, c.measure) << c.line;
    EXPECT_EQ(g_bPlaying, c.playing) << c.line;
    EXPECT_EQ(place.nX, c.x) << c.line;
    EXPECT_EQ(place.nY, c.y) << c.line;
    // The path is searched for separately from the options, so it is found even after -Q. Quotes
    // are still on it here; StripPathQuotes takes them off.
    EXPECT_EQ(std::string(FindChartPath(c.line)), c.path) << c.line;
  }
  // Values longer than the option buffer are cut, never written past it.
  for (const std::string& line : {"-X" + longValue + " a", "-N" + longValue + " a", longSpeed + " a"}) {
    ResetOptions();
    WindowPlace place;
    int exitCode = 0;
    EXPECT_FALSE(ReadOptions(line.c_str(), noCopy, &place, &exitCode));
    // Getting "a" shows that the path search skips the whole 300-digit token, not just the part
    // that fits the option buffer.
    EXPECT_EQ(std::string(FindChartPath(line.c_str())), "a");
  }
  // The globals outlive this test, so later ones in the same process must find the defaults.
  ResetOptions();
}

TEST(CommandLineTest, OptionLogLines) {
  LogCapture log;
  const CWndFinder noCopy;
  WindowPlace place;
  int exitCode = 0;
  ReadOptions("-N12 -P a", noCopy, &place, &exitCode);
  EXPECT_EQ(log.text(), "-N Option = 12\n-P Option ON\n");
  ResetOptions();
}

TEST(CommandLineTest, PathQuotes) {
  // At most one quote goes from each end, so doubled quotes keep their inner pair. A lone quote
  // leaves an empty string, which the check of the other end must cope with. Trailing spaces stay.
  const std::pair<const char*, const char*> kCases[] = {
      {"\"my song.bme\"", "my song.bme"}, {"\"a.bme", "a.bme"},     {"a.bme\"", "a.bme"},
      {"\"\"a\"\"", "\"a\""},             {"\"", ""},              {"my song.bme ", "my song.bme "},
  };
  for (const auto& [given, expected] : kCases) {
    std::string path = given;
    StripPathQuotes(&path);
    EXPECT_EQ(path, expected) << given;
  }
}

// Handles only messages sent directly, such as those of window creation; posted ones are never
// dispatched, so they stay queued for PostedTo.
LRESULT QuietProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

// "message:wParam" for everything posted to the window, in order.
std::string PostedTo(HWND window) {
  std::string posted;
  MSG message;
  while (PeekMessageA(&message, window, 0, 0, PM_REMOVE)) {
    // WPARAM is unsigned; the signed cast makes a measure of -3 print as -3.
    posted += std::to_string(message.message) + ":" + std::to_string(static_cast<long long>(message.wParam)) + " ";
  }
  return posted;
}

struct HandOverCase {
  int copies;
  const char* line;
  const char* posted;  // to each copy
  int exitCode;
};

// Each case in its own child: the copies' class stays registered for the process.
TEST(CommandLineTest, HandOverToRunningCopies) {
  // Order matters: -N12 before -P posts both, but after -P it is lost, since -P ends the reading.
  // -M does not, so two speeds arrive in turn. With two copies nothing is posted unless -D is
  // given.
  const HandOverCase kCases[] = {
      {1, "-N12 -P song.bme", "1129:12 1127:0 ", 1},
      {1, "-P -N12", "1127:0 ", 1},
      {1, "-M1.15", "1130:113 ", 1},
      {1, "-M1.0 -M0.5", "1130:100 1130:50 ", 1},
      {1, "-N-3", "1129:-3 ", 1},
      {1, "-Q", "1125:0 ", 1},
      {1, "-R -S", "1128:0 ", 1},
      {1, "-S", "1126:0 ", 1},
      {1, "-X5 -Y5 song.bme", "", 1},
      {2, "-N12 -P", "", 1},
      // -D locks every copy and starts this one (whose window cannot be made here: the copies
      // hold the class), so nothing else is forwarded.
      {1, "-N12 -D -P song.bme", "1224:0 1224:0 ", 0},
      {2, "-D song.bme", "1224:0 1224:0 ", 0},
  };
  for (const HandOverCase& c : kCases) {
    // The body runs in a forked child, where a failed EXPECT would not reach the parent's results,
    // so everything goes into the text.
    const std::string report = RunIsolated([&](std::string& out) {
      // The chart path of a hand-over must name a file (the running copy is sent its path).
      TempDir dir;
      dir.Write("song.bme", "#00111:01\n");
      // The lines name song.bme without a folder, so the child must stand in dir before WinMain
      // looks for it.
      if (chdir(dir.path().c_str()) != 0) out += "no folder ";
      WNDCLASSEXA windowClass = {};
      windowClass.cbSize = sizeof windowClass;
      windowClass.lpfnWndProc = QuietProc;
      windowClass.lpszClassName = "Velmora_QX";
      RegisterClassExA(&windowClass);
      std::vector<HWND> copies;
      for (int i = 0; i < c.copies; ++i) {
        copies.push_back(CreateWindowExA(0, "Velmora_QX", "copy", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr));
      }
      std::string line = c.line;
      const int exitCode = WinMain(nullptr, nullptr, line.data(), 0);
      out += "exit " + std::to_string(exitCode);
      // Read after WinMain returns: the copies belong to this thread, and their posted messages
      // wait in its queue until then.
      for (HWND copy : copies) out += " | " + PostedTo(copy);
    });
    std::string expected = "exit " + std::to_string(c.exitCode);
    // Each copy adds its separator even with nothing posted, so a missing copy cannot pass for a
    // silent one.
    for (int i = 0; i < c.copies; ++i) expected += std::string(" | ") + c.posted;
    EXPECT_EQ(report, expected) << c.line;
  }
}

TEST(CommandLineTest, QuitWithNoCopyCreatesNoWindow) {
  const std::string report = RunIsolated([](std::string& out) {
    std::string line = "-Q song.bme";
    out = "exit " + std::to_string(WinMain(nullptr, nullptr, line.data(), 0));
    // Both are checked: no window of the class exists, and the program's own handle was never set.
    out += FindWindowA("Velmora_QX", nullptr) == nullptr && g_hWnd == nullptr ? " no window" : " a window";
  });
  EXPECT_EQ(report, "exit 1 no window");
}

}  // namespace
