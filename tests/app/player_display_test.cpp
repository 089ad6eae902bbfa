// The velmora binary on an Xvfb display of the test's own, driven as a person or an editor would.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "playback/playfield_layout.h"
#include "tests/app/program_run.h"
#include "tests/comdlg32/fake_program.h"
#include "tests/support/child_program.h"
#include "tests/support/png_image.h"
#include "tests/support/riff.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x_tools.h"
#include "tests/video/xvfb.h"
#include "video/glyph_text.h"
#include "video/sprites.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kStartMs = 10000;
constexpr int kClientWidth = 452;
constexpr int kClientHeight = 280;
// Generous: a loaded machine may take seconds to start a copy or draw a frame, and a wait
// that holds ends at once.
constexpr auto kDeadline = 30s;

// Four seconds a measure, so that a counter read a moment late still shows the same measure;
// the only sound starts measure 3.
constexpr const char* kChart =
    "#GENRE Genre\n#TITLE Title\n#ARTIST Artist\n#BPM 60\n#WAV01 tone.wav\n"
    "#00111:01\n#00211:01\n#00301:01\n#00311:01\n#00411:01\n#00511:01\n";
constexpr const char* kChartTitle = "-Genre- Title  [Artist] ";
constexpr const char* kOtherChart = "#GENRE Other\n#TITLE Second\n#ARTIST Someone\n#BPM 60\n#00111:01\n";
constexpr const char* kOtherChartTitle = "-Other- Second  [Someone] ";

// A fifth of a second of a square wave of the given level, 44,100 Hz 16-bit mono.
std::string SquareWave(int level) {
  std::string samples;
  for (int i = 0; i < 8820; ++i) samples += Le16(static_cast<std::uint16_t>(i / 50 % 2 == 0 ? level : -level));
  return Riff("WAVE", Chunk("fmt ", PcmFormatBody(1, 44100, 16)) + Chunk("data", samples));
}

std::string ToneWave() { return SquareWave(12000); }

// The little-endian 16-bit sample at byte `at` of a raw mix.
std::int16_t Sample16(const std::string& bytes, std::size_t at) {
  return static_cast<std::int16_t>(static_cast<unsigned char>(bytes[at]) |
                                   static_cast<unsigned char>(bytes[at + 1]) << 8);
}

// The loudest sample of the raw 16-bit mix in the file.
int MixPeak(const std::string& path) {
  const std::string bytes = ReadFileBytes(path);
  int peak = 0;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const std::int16_t sample = Sample16(bytes, i);
    peak = std::max(peak, std::abs(static_cast<int>(sample)));
  }
  return peak;
}

// Whether the raw 16-bit mix in the file holds anything louder than a whisper.
bool MixHasSound(const std::string& path) { return MixPeak(path) > 1000; }

// A keysound of one loud sample: where it is in a mix says to the sample where it started.
std::string ClickWave() {
  std::string samples = Le16(20000);
  for (int i = 1; i < 44; ++i) samples += Le16(0);
  return Riff("WAVE", Chunk("fmt ", PcmFormatBody(1, 44100, 16)) + Chunk("data", samples));
}

// Keysounds 1/192 of a measure apart: measure 1 at 125 BPM (10 ms apart) until its half, where
// the tempo doubles (5 ms apart), and measure 2 at 250 BPM.
std::string DenseChart() {
  std::string notes;
  for (int i = 0; i < 192; ++i) notes += "01";
  return "#BPM 125\n#WAV01 click.wav\n#00103:00FA\n#00111:" + notes + "\n#00211:" + notes + "\n";
}

// The chart times of its notes: measure 1 starts at 2920 ms, its second half at 3880, measure 2
// at 4360.
std::vector<int> DenseChartTimes() {
  std::vector<int> times;
  for (int i = 0; i < 96; ++i) times.push_back(2920 + 10 * i);
  for (int i = 0; i < 96 + 192; ++i) times.push_back(3880 + 5 * i);
  return times;
}

// The frames of the raw 16-bit stereo mix at which a click sounds.
std::vector<std::int64_t> ClickFrames(const std::string& path) {
  const std::string bytes = ReadFileBytes(path);
  std::vector<std::int64_t> frames;
  for (std::size_t i = 0; i + 3 < bytes.size(); i += 4) {
    const std::int16_t left = Sample16(bytes, i);
    if (left > 10000) frames.push_back(static_cast<std::int64_t>(i / 4));
  }
  return frames;
}

// Each click's frame less its chart time in frames, in chart order.
std::vector<double> ClickOffsets(const std::vector<std::int64_t>& frames, const std::vector<int>& chartMs) {
  std::vector<double> offsets;
  for (std::size_t i = 0; i < frames.size() && i < chartMs.size(); ++i) {
    offsets.push_back(static_cast<double>(frames[i]) - chartMs[i] * 44.1);
  }
  return offsets;
}

// How far the offsets lie from their median at most, in frames.
double SpreadFromMedian(std::vector<double> offsets) {
  if (offsets.empty()) return 0;
  std::vector<double> sorted = offsets;
  std::sort(sorted.begin(), sorted.end());
  const double median = sorted[sorted.size() / 2];
  double spread = 0;
  for (double offset : offsets) spread = std::max(spread, std::abs(offset - median));
  return spread;
}

struct Point {
  int x;
  int y;
};

// A number xwininfo prints after `label` ("Absolute upper-left X:"), or -1 when it prints none.
int XwininfoValue(const std::string& output, const std::string& label) {
  const std::size_t at = output.find(label);
  return at == std::string::npos ? -1 : std::stoi(output.substr(at + label.size()));
}

// Polls `condition` until it holds or the deadline passes.
bool Eventually(const std::function<bool()>& condition) {
  for (const auto end = Clock::now() + kDeadline; Clock::now() < end; std::this_thread::sleep_for(50ms)) {
    if (condition()) return true;
  }
  return condition();
}

class PlayerOnDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveProgram("xdotool") || !HaveProgram("xwininfo") || !HaveProgram("import")) {
      GTEST_SKIP() << "xdotool, xwininfo or ImageMagick is missing";
    }
    if (xvfb_.display().empty()) GTEST_SKIP() << "Xvfb could not start, so there is no display to test on";
    setenv("DISPLAY", xvfb_.display().c_str(), 1);  // for xdotool and import
    runner_.SetEnv("DISPLAY", xvfb_.display());
    runner_.SetEnv("WAYLAND_DISPLAY", "");
    runner_.SetEnv("SDL_VIDEODRIVER", "x11");
    runner_.SetEnv("SDL_AUDIODRIVER", "disk");
    runner_.SetEnv("VELMORA_SCALE", "1");
    // SDL's X11 video opens a D-Bus connection whose process-wide allocations libdbus frees only
    // at its own shutdown, which SDL leaves alone: under the leak checker a copy would otherwise
    // end with the checker's status instead of its own.
    const std::string suppressions = dir_.Write("leaks.supp", "leak:libdbus-1.so\n").string();
    const char* leakOptions = std::getenv("LSAN_OPTIONS");
    runner_.SetEnv("LSAN_OPTIONS", (leakOptions != nullptr ? std::string(leakOptions) + ":" : "") +
                                       "suppressions=" + suppressions);
    chart_ = dir_.Write("song.bme", kChart).string();
    dir_.Write("tone.wav", ToneWave());
    ASSERT_TRUE(ReadSpriteSheet());
  }

  // Starts a copy with its own audio file and waits for its window to show a frame of the
  // chart; returns the X window id, or empty (the copy ended, what it said reported) when none
  // came.
  std::string StartCopy(std::vector<std::string> arguments, pid_t* pid) {
    runner_.SetEnv("SDL_DISKAUDIOFILE", MixFile(copies_++));
    *pid = runner_.Start(arguments);
    std::string window;
    const bool shown = Eventually([&] {
      window = ProgramOutput({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(*pid)});
      window = window.substr(0, window.find('\n'));
      return !window.empty() && TakeScreenshot() && CountsMeasures(ClientOrigin(window));
    });
    if (shown) return window;
    const ProgramResult ended = runner_.Wait(*pid, 0);
    ADD_FAILURE() << "the copy showed no frame of the chart; its status " << ended.status << ", standard error: "
                  << ended.errors;
    return "";
  }

  int CopiesStarted() const { return copies_; }
  // Where the sound of the copy started n-th (from 0) goes.
  std::string MixFile(int n) const { return runner_.folder() + "/mix-" + std::to_string(n) + ".raw"; }

  static std::string WindowName(const std::string& window) {
    return ProgramOutput({"xdotool", "getwindowname", window});
  }

  // Where the window's client area lies on the screen. (xdotool's geometry counts a window
  // manager's frame twice.)
  static Point ClientOrigin(const std::string& window) {
    const std::string info = ProgramOutput({"xwininfo", "-id", window});
    return {XwininfoValue(info, "Absolute upper-left X:"), XwininfoValue(info, "Absolute upper-left Y:")};
  }

  bool TakeScreenshot() { return Screenshot(xvfb_.display(), runner_.folder() + "/screen.ppm", shot_); }

  // The digit whose glyph lies at (x, y) of the client area in the last screenshot; -1 for none.
  int DigitAt(Point origin, int x, int y) const {
    if (origin.x < 0 || origin.x + x + kGlyphCellWidth > shot_.width || origin.y + y + kGlyphHeight > shot_.height) {
      return -1;
    }
    const PixelImage seen = Crop(shot_, origin.x + x, origin.y + y, kGlyphCellWidth, kGlyphHeight);
    for (int digit = 0; digit <= 9; ++digit) {
      const RECT& r = kSpriteRects[kSpriteDigit0 + digit];
      if (Crop(sheet_, r.left, r.top, kGlyphCellWidth, kGlyphHeight).pixels == seen.pixels) return digit;
    }
    return -1;
  }

  // The rows of the client area where a lane's note sprite (lane as in the playfield's table,
  // first player) stands in the last screenshot, top to bottom.
  std::vector<int> NoteRows(Point origin, int lane) const {
    const playfield::Lane& l = playfield::kLanes[lane];
    const RECT& r = kSpriteRects[l.nSprite];
    const PixelImage sprite = Crop(sheet_, r.left, r.top, r.right - r.left, r.bottom - r.top);
    std::vector<int> rows;
    if (origin.x < 0 || origin.x + kClientWidth > shot_.width || origin.y + kClientHeight > shot_.height) return rows;
    for (int y = 0; y + sprite.height <= kClientHeight; ++y) {
      if (Crop(shot_, origin.x + l.nX1P, origin.y + y, sprite.width, sprite.height).pixels == sprite.pixels) {
        rows.push_back(y);
      }
    }
    return rows;
  }

  // Whether the Bar counter shows the measure, in its first cell or, for charts of ten measures
  // or more, its second.
  bool CountsMeasures(Point origin) const {
    return BarCounter(origin) >= 0 ||
           DigitAt(origin, playfield::kBarCounterX + kGlyphCellWidth, playfield::kBarCounterY) >= 0;
  }

  // The measure the Bar counter shows, for charts of fewer than ten measures.
  int BarCounter(Point origin) const { return DigitAt(origin, playfield::kBarCounterX, playfield::kBarCounterY); }

  // The Time counter's cells in the last screenshot.
  std::vector<std::uint32_t> TimeCounter(Point origin) const {
    const int left = playfield::kTimeTensOfMinutesX;
    const int width = playfield::kTimeSecondsX + kGlyphCellWidth - left;
    return Crop(shot_, origin.x + left, origin.y + playfield::kTimeCounterY, width, kGlyphHeight).pixels;
  }

  // Whether the Time counter changes over a little more than a second.
  bool TimeMoves(Point origin) {
    if (!TakeScreenshot()) return false;
    const std::vector<std::uint32_t> before = TimeCounter(origin);
    std::this_thread::sleep_for(1100ms);
    return TakeScreenshot() && TimeCounter(origin) != before;
  }

  static bool Press(const std::string& window, const char* key) {
    return RunChild({"xdotool", "windowfocus", "--sync", window, "key", key}).status == 0;
  }

  bool StillRunning(pid_t pid) { return runner_.Running(pid); }

  Xvfb xvfb_{1024, 768};  // declared first: stopped after the runner has ended every copy
  ProgramRunner runner_;
  TempDir dir_;
  std::string chart_;
  pid_t lastPid_ = -1;  // the copy a way of quitting acts on
  PixelImage shot_;

 private:
  bool ReadSpriteSheet() {
    const std::string path = runner_.folder() + "/sprites.ppm";
    return RunChild({"convert", std::string(VELMORA_SOURCE_DIR) + "/resources/sprites.bmp", "ppm:" + path}).status == 0 &&
           ReadPpm(path, sheet_);
  }

  PixelImage sheet_;
  int copies_ = 0;
};

TEST_F(PlayerOnDisplay, TitleThenASecondStartJumpsToAMeasure) {
  pid_t first = -1;
  const std::string window = StartCopy({"-X0", "-Y0", chart_}, &first);
  ASSERT_FALSE(window.empty()) << "no frame of the chart appeared";
  EXPECT_EQ(WindowName(window), kChartTitle);
  const Point origin = ClientOrigin(window);
  EXPECT_EQ(BarCounter(origin), 0) << "before any command the counter stands at measure 0";

  EXPECT_EQ(runner_.Run({"-N3", "-P"}).status, 1) << "the second start hands over and ends";
  EXPECT_TRUE(Eventually([&] { return TakeScreenshot() && BarCounter(origin) == 3; }))
      << "the Bar counter reads " << BarCounter(origin);
  EXPECT_TRUE(Eventually([&] { return MixHasSound(MixFile(0)); })) << "measure 3's sound reaches the sound device";
  EXPECT_TRUE(StillRunning(first));
}

TEST_F(PlayerOnDisplay, SpacePausesAndResumes) {
  pid_t pid = -1;
  const std::string window = StartCopy({"-X0", "-Y0", "-P", chart_}, &pid);
  ASSERT_FALSE(window.empty()) << "no frame of the chart appeared";
  const Point origin = ClientOrigin(window);
  ASSERT_TRUE(TimeMoves(origin)) << "playback runs after -P";

  ASSERT_TRUE(Press(window, "space"));
  EXPECT_TRUE(Eventually([&] { return !TimeMoves(origin); })) << "Space holds the Time counter";
  ASSERT_TRUE(Press(window, "space"));
  EXPECT_TRUE(TimeMoves(origin)) << "Space again lets it run";
}

// Every keysound sounds on its chart time's sample plus one constant delay, through a tempo
// change, 5 and 10 ms apart; after a pause the delay is the same plus the pause.
TEST_F(PlayerOnDisplay, EveryKeysoundSoundsOnItsSample) {
  constexpr double kFramesIn0_1Ms = 4.41;
  const std::string chart = dir_.Write("dense.bme", DenseChart()).string();
  dir_.Write("click.wav", ClickWave());
  const std::vector<int> chartMs = DenseChartTimes();
  for (const bool pause : {false, true}) {
    const char* how = pause ? "paused and resumed" : "played through";
    const int copy = CopiesStarted();
    pid_t pid = -1;
    const std::string window = StartCopy({"-X0", "-Y0", chart}, &pid);
    ASSERT_FALSE(window.empty()) << how << ": no frame of the chart appeared";
    // Played once the screenshots that found the window are over: they hold the X server up.
    EXPECT_EQ(runner_.Run({"-N1", "-P"}).status, 1);
    const std::string mix = MixFile(copy);
    if (pause) {
      // Into the notes, which last 2.4 s: the first has reached the sound device.
      ASSERT_TRUE(Eventually([&] { return !ClickFrames(mix).empty(); })) << how << ": the notes start";
      ASSERT_TRUE(Press(window, "space"));
      std::this_thread::sleep_for(300ms);
      ASSERT_TRUE(Press(window, "space"));
    }
    // Past the chart's end, however slowly a loaded machine mixes; a while more, for any click
    // too many to show.
    EXPECT_TRUE(Eventually([&] { return ClickFrames(mix).size() >= chartMs.size(); })) << how;
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(runner_.Run({"-Q"}).status, 1);
    const ProgramResult ended = runner_.Wait(pid, kStartMs);
    EXPECT_EQ(ended.status, 0) << how << ": " << ended.errors;

    const std::vector<double> offsets = ClickOffsets(ClickFrames(mix), chartMs);
    ASSERT_EQ(offsets.size(), chartMs.size()) << how << ": one click a note; " << ended.errors;
    // A pause moves the notes after it on by its length: split at the largest step.
    std::size_t split = offsets.size();
    if (pause) {
      double largest = 0;
      for (std::size_t i = 1; i < offsets.size(); ++i) {
        if (offsets[i] - offsets[i - 1] > largest) largest = offsets[i] - offsets[i - 1], split = i;
      }
      EXPECT_GT(largest, 44100 * 0.2) << how << ": the pause of about 300 ms moves the later notes on";
      EXPECT_TRUE(split > 0 && split < offsets.size()) << how << ": the pause came between notes";
    }
    EXPECT_LE(SpreadFromMedian({offsets.begin(), offsets.begin() + split}), kFramesIn0_1Ms)
        << how << ": frames from the chart time plus the delay, before any pause";
    EXPECT_LE(SpreadFromMedian({offsets.begin() + split, offsets.end()}), kFramesIn0_1Ms)
        << how << ": after the pause";
  }
}

TEST_F(PlayerOnDisplay, QuitsWithStatusZero) {
  const struct {
    const char* how;
    std::function<bool(const std::string& window)> quit;
  } ways[] = {
      {"-Q from a second start", [this](const std::string&) { return runner_.Run({"-Q"}).status == 1; }},
      {"Escape", [](const std::string& window) { return Press(window, "Escape"); }},
      {"SIGTERM, as a logout sends", [this](const std::string&) { return kill(lastPid_, SIGTERM) == 0; }},
      {"SIGINT, as Ctrl+C in its terminal", [this](const std::string&) { return kill(lastPid_, SIGINT) == 0; }},
  };
  for (const auto& way : ways) {
    pid_t pid = -1;
    const std::string window = StartCopy({"-P", chart_}, &pid);
    ASSERT_FALSE(window.empty()) << way.how << ": no frame of the chart appeared";
    lastPid_ = pid;
    EXPECT_TRUE(way.quit(window)) << way.how;
    const ProgramResult result = runner_.Wait(pid, kStartMs);
    EXPECT_EQ(result.signal, 0) << way.how << ": " << result.errors;
    EXPECT_EQ(result.status, 0) << way.how << ": " << result.errors;
  }
}

TEST_F(PlayerOnDisplay, DoubleClickOpensAnotherChart) {
  const std::string other = dir_.Write("other song.bme", kOtherChart).string();
  FakeProgramFolder fakes;
  fakes.Add("zenity", "echo '" + other + "'");
  runner_.SetEnv("PATH", fakes.path() + ":" + std::getenv("PATH"));
  pid_t pid = -1;
  const std::string window = StartCopy({"-P", chart_}, &pid);
  ASSERT_FALSE(window.empty()) << "no frame of the chart appeared";
  ASSERT_EQ(WindowName(window), kChartTitle);

  const ChildResult click =
      RunChild({"xdotool", "mousemove", "--window", window, "100", "100", "click", "--repeat", "2", "--delay", "80", "1"});
  ASSERT_EQ(click.status, 0) << click.err;
  EXPECT_TRUE(Eventually([&] { return WindowName(window) == kOtherChartTitle; })) << WindowName(window);
  EXPECT_TRUE(StillRunning(pid));
}

TEST_F(PlayerOnDisplay, AThirdStartBesideTwoCopiesChangesNeither) {
  pid_t first = -1;
  pid_t second = -1;
  const std::string left = StartCopy({"-X0", "-Y0", chart_}, &first);
  const std::string right = StartCopy({"-D", "-X480", "-Y0", chart_}, &second);
  ASSERT_FALSE(left.empty() || right.empty()) << "both windows appear";
  const Point origins[] = {ClientOrigin(left), ClientOrigin(right)};

  EXPECT_EQ(runner_.Run({"-N3", "-P"}).status, 1);
  std::this_thread::sleep_for(500ms);  // time for a command to arrive, were one posted
  ASSERT_TRUE(TakeScreenshot());
  for (const Point& origin : origins) {
    EXPECT_EQ(BarCounter(origin), 0) << "copy at x " << origin.x << " stays at measure 0";
  }
  EXPECT_EQ(WindowName(left), kChartTitle);
  EXPECT_EQ(WindowName(right), kChartTitle);
  EXPECT_TRUE(StillRunning(first));
  EXPECT_TRUE(StillRunning(second));
}

// An editor's loop: the chart saved with a new title and a note moved to another lane, then
// a second start with -N2 -P; the running copy shows the saved chart. At 1 BPM a measure takes
// four minutes, so the notes stand still while they are looked at: after the jump to measure 2
// the note at its half lies half a measure (32 pixels) above the judge line.
TEST_F(PlayerOnDisplay, ASecondStartPlaysTheChartAsSaved) {
  constexpr const char* kDraft = "#TITLE Draft\n#BPM 1\n#00211:0001\n#00311:01\n";
  constexpr const char* kSaved = "#TITLE Saved again\n#BPM 1\n#00213:0001\n#00311:01\n";
  constexpr int kMovedNoteY = playfield::kJudgeY - playfield::kPixelsPerMeasure / 2;
  const auto near = [](const std::vector<int>& rows) {
    for (int y : rows) {
      if (y >= kMovedNoteY - 2 && y <= kMovedNoteY + 2) return true;
    }
    return false;
  };
  const struct {
    const char* how;
    std::function<void(const std::string& chart)> save;
  } saves[] = {
      {"written in place", [this](const std::string&) { dir_.Write("draft.bme", kSaved); }},
      {"renamed over", [this](const std::string& chart) {
         std::rename(dir_.Write("draft.bme.tmp", kSaved).c_str(), chart.c_str());
       }},
  };
  for (const auto& save : saves) {
    const std::string chart = dir_.Write("draft.bme", kDraft).string();
    pid_t pid = -1;
    const std::string window = StartCopy({"-X0", "-Y0", chart}, &pid);
    ASSERT_FALSE(window.empty()) << save.how << ": no frame of the chart appeared";
    EXPECT_EQ(WindowName(window), "-(no genre)- Draft  [(no artist)] ");
    const Point origin = ClientOrigin(window);

    save.save(chart);
    EXPECT_EQ(runner_.Run({"-N2", "-P"}).status, 1) << save.how;
    EXPECT_TRUE(Eventually([&] { return WindowName(window) == "-(no genre)- Saved again  [(no artist)] "; }))
        << save.how << ": " << WindowName(window);
    EXPECT_TRUE(Eventually([&] { return TakeScreenshot() && BarCounter(origin) == 2 && near(NoteRows(origin, 2)); }))
        << save.how << ": the moved note stands in lane 3 half a measure above the judge line; bar "
        << BarCounter(origin);
    EXPECT_FALSE(near(NoteRows(origin, 0))) << save.how << ": and no longer in lane 1";
    EXPECT_EQ(runner_.Run({"-Q"}).status, 1);
    EXPECT_EQ(runner_.Wait(pid, kStartMs).status, 0) << save.how;
  }
}

// Opening another chart while a copy runs (a file manager, or an editor with another file)
// hands the path over: the running copy shows that chart, from the measure the options name.
TEST_F(PlayerOnDisplay, ASecondStartNamingAnotherChartOpensItInTheRunningCopy) {
  const std::string other = dir_.Write("other song.bme", kOtherChart).string();
  pid_t pid = -1;
  const std::string window = StartCopy({"-X0", "-Y0", chart_}, &pid);
  ASSERT_FALSE(window.empty()) << "no frame of the chart appeared";
  ASSERT_EQ(WindowName(window), kChartTitle);
  const Point origin = ClientOrigin(window);

  const ProgramResult second = runner_.Run({"-N1", "-P", other});
  EXPECT_EQ(second.status, 1) << second.errors;
  EXPECT_TRUE(Eventually([&] { return WindowName(window) == kOtherChartTitle; })) << WindowName(window);
  EXPECT_TRUE(Eventually([&] { return TakeScreenshot() && BarCounter(origin) == 1; })) << BarCounter(origin);
  EXPECT_TRUE(StillRunning(pid));
}

// Watch mode: the editor only saves (here by a rename over the chart, as many do), and the
// copy started with -W shows the saved chart from its start measure.
TEST_F(PlayerOnDisplay, WatchModeShowsASavedChart) {
  pid_t pid = -1;
  const std::string window = StartCopy({"-W", "-N2", "-X0", "-Y0", chart_}, &pid);
  ASSERT_FALSE(window.empty()) << "no frame of the chart appeared";
  ASSERT_EQ(WindowName(window), kChartTitle);
  const Point origin = ClientOrigin(window);
  std::rename(dir_.Write("song.bme.new", kOtherChart + std::string("#00211:01\n#00311:01\n")).c_str(), chart_.c_str());
  EXPECT_TRUE(Eventually([&] { return WindowName(window) == kOtherChartTitle; })) << WindowName(window);
  EXPECT_TRUE(Eventually([&] { return TakeScreenshot() && BarCounter(origin) == 2; })) << BarCounter(origin);
  EXPECT_TRUE(StillRunning(pid));
}

// ----- charts as they are written today: long notes, #RANDOM, stops -----

// The client area's playfield (both players' lanes, left of the image area) in the last
// screenshot.
PixelImage Playfield(const PixelImage& shot, Point origin) {
  return Crop(shot, origin.x, origin.y, playfield::kImageAreaX, kClientHeight);
}

// At 1 BPM the picture stands still while it is looked at: waiting at chart time 0, measure 1
// starts 64 pixels above the judge line, and its long note in lane 1 (white, x 28) runs from
// there half a measure up.
TEST_F(PlayerOnDisplay, ALongNoteShowsAsABarInItsLanesColour) {
  const std::string chart = dir_.Write("long.bme", "#BPM 1\n#00151:0001\n#00251:01\n").string();
  pid_t pid = -1;
  const std::string window = StartCopy({"-X0", "-Y0", chart}, &pid);
  ASSERT_FALSE(window.empty()) << "no frame of the chart appeared";
  const Point origin = ClientOrigin(window);
  ASSERT_TRUE(TakeScreenshot());
  const int head = playfield::kJudgeY - 64 - 32;  // measure 1's middle
  const int tail = head - 32;                     // measure 2's line
  const int x = origin.x + playfield::kLanes[0].nX1P;
  for (int y = tail + 4; y < head; ++y) {
    ASSERT_EQ(shot_.at(x + 4, origin.y + y), 0xFFFFFFu) << "white inside the bar at row " << y;
    ASSERT_EQ(shot_.at(x, origin.y + y), 0x808080u) << "a grey side at row " << y;
  }
  const std::vector<int> notes = NoteRows(origin, 0);
  EXPECT_EQ(notes, (std::vector<int>{tail, head})) << "the tail's note tops the bar, the head's closes it";
}

// Two branches sound a note at the same moment, one loud, one soft: with -B the copy plays the
// chosen branch's alone (both together would mix louder than either), and its title says so.
TEST_F(PlayerOnDisplay, ARandomChartPlaysOneBranchsKeysoundOnly) {
  dir_.Write("loud.wav", SquareWave(12000));
  dir_.Write("soft.wav", SquareWave(4000));
  const std::string chart = dir_.Write("random.bme",
                                       "#BPM 240\n#WAV01 loud.wav\n#WAV02 soft.wav\n#RANDOM 2\n#IF 1\n#00111:01\n"
                                       "#ELSE\n#00111:02\n#ENDIF\n#ENDRANDOM\n#00211:00\n#00311:00\n")
                                .string();
  const struct {
    const char* option;
    int low;
    int high;
  } choices[] = {{"-B1", 11000, 13000}, {"-B2", 3500, 4500}};
  for (int copy = 0; copy < 2; ++copy) {
    const auto& choice = choices[copy];
    SCOPED_TRACE(choice.option);
    pid_t pid = -1;
    const std::string window = StartCopy({"-X0", "-Y0", "-P", choice.option, chart}, &pid);
    ASSERT_FALSE(window.empty()) << "no frame of the chart appeared";
    EXPECT_EQ(WindowName(window), std::string("-(no genre)- (no title)  [(no artist)] #RANDOM ") + (choice.option + 2) + " ");
    const std::string mix = MixFile(copy);
    EXPECT_TRUE(Eventually([&] { return MixHasSound(mix); })) << "measure 1's note reaches the sound device";
    std::this_thread::sleep_for(400ms);  // the whole fifth of a second of it
    const int peak = MixPeak(mix);
    EXPECT_GE(peak, choice.low);
    EXPECT_LE(peak, choice.high) << "one branch's sound, not both";
    EXPECT_EQ(runner_.Run({"-Q"}).status, 1);
    EXPECT_EQ(runner_.Wait(pid, kStartMs).status, 0);
  }
}

// A second start's -B hands its values over: the running copy plays its chart again with them.
TEST_F(PlayerOnDisplay, ASecondStartsRandomValuesReachTheRunningCopy) {
  const std::string chart = dir_.Write("random.bme", "#RANDOM 2\n#IF 1\n#00111:01\n#ENDIF\n#00211:01\n").string();
  pid_t pid = -1;
  const std::string window = StartCopy({"-X0", "-Y0", "-B2", chart}, &pid);
  ASSERT_FALSE(window.empty()) << "no frame of the chart appeared";
  EXPECT_EQ(WindowName(window), "-(no genre)- (no title)  [(no artist)] #RANDOM 2 ");
  EXPECT_EQ(runner_.Run({"-B1", "-P"}).status, 1) << "the second start hands over and ends";
  EXPECT_TRUE(Eventually([&] { return WindowName(window) == "-(no genre)- (no title)  [(no artist)] #RANDOM 1 "; }))
      << WindowName(window);
  EXPECT_TRUE(StillRunning(pid));
}

// A stop of eight seconds on measure 1's line (at 120 BPM, four whole notes): the picture moves
// before it, stands still through it while the Time counter runs on. The copy starts waiting and
// is set playing once its window shows, so that a slow start-up does not eat the two seconds
// before the stop; each look waits for the counter to reach a second rather than sleeping.
TEST_F(PlayerOnDisplay, AStopFreezesTheScrollWhileTheTimeRuns) {
  const std::string chart =
      dir_.Write("stop.bme", "#BPM 120\n#STOP01 768\n#00109:01\n#00111:0101\n#00211:01010101\n#00311:01\n").string();
  pid_t pid = -1;
  const std::string window = StartCopy({"-X0", "-Y0", chart}, &pid);
  ASSERT_FALSE(window.empty()) << "no frame of the chart appeared";
  const Point origin = ClientOrigin(window);
  const auto seconds = [&] {
    const int tens = DigitAt(origin, playfield::kTimeTensOfSecondsX, playfield::kTimeCounterY);
    const int units = DigitAt(origin, playfield::kTimeSecondsX, playfield::kTimeCounterY);
    return tens < 0 || units < 0 ? -1 : tens * 10 + units;
  };
  ASSERT_TRUE(TakeScreenshot());
  const PixelImage waiting = Playfield(shot_, origin);
  EXPECT_EQ(runner_.Run({"-N0", "-P"}).status, 1) << "the second start hands over and ends";
  EXPECT_TRUE(Eventually([&] {
    return TakeScreenshot() && seconds() >= 0 && seconds() <= 1 && Playfield(shot_, origin).pixels != waiting.pixels;
  })) << "the picture scrolls before the stop; the Time counter reads " << seconds();

  // The stop begins at measure 1, 3 s in, and holds for 8 s: a reading of 4 s or more is a
  // picture taken inside it, whichever way the counter rounds.
  ASSERT_TRUE(Eventually([&] { return TakeScreenshot() && seconds() >= 4 && seconds() <= 6; })) << seconds();
  const int heldAt = seconds();
  const PixelImage held = Playfield(shot_, origin);
  EXPECT_TRUE(Eventually([&] { return TakeScreenshot() && seconds() >= heldAt + 2 && seconds() <= 9; }))
      << "the Time counter runs on through the stop; it reads " << seconds();
  EXPECT_EQ(ComparePixels(held, Playfield(shot_, origin)), "") << "the picture stands still through the stop";
  EXPECT_EQ(BarCounter(origin), 1);
}

// The frame extents a window manager reports for the window (left, right, top, bottom), or
// none when it reports none.
std::vector<int> FrameExtents(const std::string& window) {
  const std::string text = ProgramOutput({"xprop", "-id", window, "_NET_FRAME_EXTENTS"});
  std::vector<int> extents;
  const std::size_t at = text.find('=');
  if (at == std::string::npos) return extents;
  std::string rest = text.substr(at + 1);
  for (char& c : rest) c = c == ',' ? ' ' : c;
  std::istringstream in(rest);
  for (int value = 0; extents.size() < 4 && in >> value;) extents.push_back(value);
  return extents;
}

// Under a window manager that frames windows, -X and -Y place the frame's outer corner.
TEST_F(PlayerOnDisplay, UnderAWindowManagerTheFramesCornerIsWhereAsked) {
  if (!HaveProgram("openbox") || !HaveProgram("xprop")) {
    GTEST_SKIP() << "openbox or xprop is missing, so no window manager frames the window";
  }
  runner_.StartProgram({"openbox", "--sm-disable"});
  ASSERT_TRUE(Eventually([] {
    return ProgramOutput({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).find("window id") != std::string::npos;
  })) << "openbox did not start managing the display";
  const Point asked[] = {{0, 0}, {120, 60}};
  for (const Point& corner : asked) {
    pid_t pid = -1;
    const std::string window =
        StartCopy({"-X" + std::to_string(corner.x), "-Y" + std::to_string(corner.y), "-P", chart_}, &pid);
    ASSERT_FALSE(window.empty()) << "no frame of the chart appeared";
    std::vector<int> extents;
    ASSERT_TRUE(Eventually([&] { return (extents = FrameExtents(window)).size() == 4; }))
        << "openbox reports no frame extents";
    EXPECT_GT(extents[2], 0) << "openbox draws a title bar";
    const auto frameCorner = [&] {
      const Point client = ClientOrigin(window);
      return Point{client.x - extents[0], client.y - extents[2]};
    };
    Point seen{};
    EXPECT_TRUE(Eventually([&] {
      seen = frameCorner();
      return seen.x == corner.x && seen.y == corner.y;
    })) << "-X" << corner.x << " -Y" << corner.y << " put the frame's corner at " << seen.x << ", " << seen.y;
    kill(pid, SIGTERM);
    runner_.Wait(pid, kStartMs);
  }
}

// A Windows editor under Wine, both ways the README gives: a link named velmora.exe in the
// prefix's drive C, and Wine's start /unix. Each hands over a Windows path: one on drive C of
// the prefix, one on Z:, the Unix root. What the editor's Wine call ends with is Wine's 0.
TEST_F(PlayerOnDisplay, AWindowsEditorUnderWineDrivesTheRunningCopy) {
  if (!HaveProgram("wine")) GTEST_SKIP() << "wine is not installed, so the hand-over from an editor under Wine is not tried";
  TempDir prefix;
  runner_.SetEnv("WINEPREFIX", prefix.path().string());
  runner_.SetEnv("WINEDEBUG", "-all");
  ASSERT_EQ(runner_.RunProgram({"wineboot", "-i"}, 120000).status, 0) << "a Wine prefix of the test's own";
  const std::filesystem::path driveC = prefix.path() / "drive_c";
  std::filesystem::create_symlink(VELMORA_BINARY, driveC / "velmora.exe");
  std::filesystem::create_directories(driveC / "Charts");
  std::ofstream(driveC / "Charts" / "other.bme") << kOtherChart;
  std::string unixAsWindows = "Z:" + chart_;
  for (char& c : unixAsWindows) c = c == '/' ? '\\' : c;

  pid_t pid = -1;
  const std::string window = StartCopy({"-X0", "-Y0", chart_}, &pid);
  ASSERT_FALSE(window.empty()) << "no frame of the chart appeared";
  const Point origin = ClientOrigin(window);

  const ProgramResult link = runner_.RunProgram({"wine", "C:\\velmora.exe", "-N1", "-P", "C:\\charts\\OTHER.BME"}, 60000);
  EXPECT_EQ(link.status, 0) << link.errors;
  EXPECT_TRUE(Eventually([&] { return WindowName(window) == kOtherChartTitle; })) << WindowName(window);
  EXPECT_TRUE(Eventually([&] { return TakeScreenshot() && BarCounter(origin) == 1; })) << BarCounter(origin);

  const ProgramResult start =
      runner_.RunProgram({"wine", "cmd", "/c", "start", "/unix", VELMORA_BINARY, "-N2", "-P", unixAsWindows}, 60000);
  EXPECT_EQ(start.status, 0) << start.errors;
  EXPECT_TRUE(Eventually([&] { return WindowName(window) == kChartTitle; })) << WindowName(window);
  EXPECT_TRUE(Eventually([&] { return TakeScreenshot() && BarCounter(origin) == 2; })) << BarCounter(origin);
  EXPECT_TRUE(StillRunning(pid));
  runner_.RunProgram({"wineserver", "-k"}, 30000);  // the prefix's server, which Wine leaves running
}

// ----- the demo's pictures and movie -----

// The image area's top `rows` rows of the client area in the last screenshot.
PixelImage ImageArea(const PixelImage& shot, Point origin, int rows = playfield::kImageAreaSize) {
  return Crop(shot, origin.x + playfield::kImageAreaX, origin.y + playfield::kImageAreaY, playfield::kImageAreaSize,
              rows);
}

// How far two pictures of the same size lie apart: the mean difference of their channels.
double MeanDifference(const PixelImage& a, const PixelImage& b) {
  if (a.pixels.size() != b.pixels.size() || a.pixels.empty()) return 255;
  double sum = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) {
    for (int shift : {0, 8, 16}) {
      sum += std::abs(static_cast<int>(a.pixels[i] >> shift & 0xFF) - static_cast<int>(b.pixels[i] >> shift & 0xFF));
    }
  }
  return sum / (3.0 * a.pixels.size());
}

bool AllBlack(const PixelImage& image) {
  return std::all_of(image.pixels.begin(), image.pixels.end(), [](std::uint32_t p) { return p == 0; });
}

// The demo (its pictures made by the build beside the chart) as its author sees it: played from
// measure 1, the sky with the stars layer over it from measure 3 (for ten seconds), and at the
// chorus (measure 10) the movie, 320 x 240 scaled into the top 256 x 192, moving on. The
// pictures on the screen are compared with the files as ImageMagick decodes them.
TEST_F(PlayerOnDisplay, TheDemoShowsItsPicturesAndItsMovie) {
  constexpr int kMovieRows = 192;
  const std::string demo = std::string(VELMORA_SOURCE_DIR) + "/demo";
  const auto decoded = [&](const char* name) {
    PixelImage image;
    const std::string path = runner_.folder() + "/" + name + ".ppm";
    EXPECT_EQ(RunChild({"convert", demo + "/" + name, "-strip", "-depth", "8", "ppm:" + path}).status, 0) << name;
    EXPECT_TRUE(ReadPpm(path, image)) << name;
    return image;
  };
  const PixelImage sky = decoded("sky.jpg");
  const PixelImage stars = decoded("stars.png");  // its transparent pixels come out black
  ASSERT_EQ(sky.pixels.size(), stars.pixels.size());
  PixelImage starrySky = sky;
  std::vector<std::size_t> moon;  // the crescent's pixels, which the sky alone lacks
  for (std::size_t i = 0; i < stars.pixels.size(); ++i) {
    if (stars.pixels[i] != 0) starrySky.pixels[i] = stars.pixels[i];
    if (stars.pixels[i] == 0xFAF0C8u) moon.push_back(i);
  }
  ASSERT_GT(moon.size(), 100u);

  pid_t pid = -1;
  const std::string window = StartCopy({"-X0", "-Y0", demo + "/demo.bme"}, &pid);
  ASSERT_FALSE(window.empty()) << "no frame of the chart appeared";
  const Point origin = ClientOrigin(window);
  // On a failure the screen is kept where the message says, to be looked at.
  const auto kept = [&](const char* name) {
    const std::string path = ::testing::TempDir() + "velmora-demo-" + name + ".png";
    return WritePng(path, shot_) ? "; the screen is in " + path : std::string();
  };
  EXPECT_EQ(runner_.Run({"-N1", "-P"}).status, 1) << "the second start hands over and ends";
  const auto starsShown = [&] {
    const PixelImage area = ImageArea(shot_, origin);
    const auto lit = std::count_if(moon.begin(), moon.end(), [&](std::size_t i) {
      return std::abs(static_cast<int>(area.pixels[i] >> 8 & 0xFF) - 0xF0) < 16;
    });
    return MeanDifference(area, starrySky) < 6 && lit > static_cast<long>(moon.size() * 9 / 10);
  };
  EXPECT_TRUE(Eventually([&] { return TakeScreenshot() && starsShown(); }))
      << "the sky with the moon and stars over it; " << MeanDifference(ImageArea(shot_, origin), starrySky)
      << " apart from the JPEG with the PNG over it" << kept("stars");

  EXPECT_EQ(runner_.Run({"-N10", "-P"}).status, 1);
  const PixelImage skyTop = Crop(starrySky, 0, 0, playfield::kImageAreaSize, kMovieRows);
  // A picture of the movie fills the area's top 192 rows and leaves the rest black, which tells
  // it from the sky before the jump and from the outro's picture after the chorus.
  const auto movieShown = [&](PixelImage& top) {
    if (!TakeScreenshot()) return false;
    const PixelImage area = ImageArea(shot_, origin);
    top = Crop(area, 0, 0, playfield::kImageAreaSize, kMovieRows);
    return !AllBlack(top) && MeanDifference(top, skyTop) > 20 &&
           AllBlack(Crop(area, 0, kMovieRows, playfield::kImageAreaSize, playfield::kImageAreaSize - kMovieRows));
  };
  PixelImage first;
  EXPECT_TRUE(Eventually([&] { return movieShown(first); }))
      << "a picture of the movie in the area's top 192 rows" << kept("movie");
  PixelImage later;
  EXPECT_TRUE(Eventually([&] { return movieShown(later) && MeanDifference(first, later) > 2; }))
      << "a later picture of the movie, moved on; " << MeanDifference(first, later) << " apart" << kept("movie-later");
  EXPECT_TRUE(StillRunning(pid));
}

}  // namespace
