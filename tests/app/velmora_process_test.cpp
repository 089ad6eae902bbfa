// The velmora binary as a process: the no-display rules, -Q with no copy, the exit status of a
// start-up error box (255) and what a missing sound card prints, and the signals that end a
// running copy.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/app/program_run.h"
#include "tests/support/long_load.h"
#include "tests/support/temp_dir.h"
#include "tests/video/xvfb.h"

namespace {

// Whether the copy's window shows up (its socket in the runtime folder) within 10 s while the
// copy runs.
bool WindowAppears(ProgramRunner& runner, pid_t pid) {
  const std::filesystem::path sockets = runner.folder() + "/velmora";
  for (int waited = 0; waited < 10000 && runner.Running(pid); waited += 20) {
    std::error_code ignored;
    if (!std::filesystem::is_empty(sockets, ignored) && !ignored) return true;
    usleep(20000);
  }
  return false;
}

TEST(VelmoraProcessTest, WithoutADisplayItSaysSoAndEnds) {
  ProgramRunner runner;
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) runner.SetEnv(name, "");
  const ProgramResult result = runner.Run({"-P", "song.bme"});
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.errors.find("needs a display"), std::string::npos) << result.errors;
  EXPECT_NE(result.errors.find("SDL_VIDEODRIVER=dummy"), std::string::npos) << result.errors;
  EXPECT_EQ(result.errors.find('\n'), result.errors.size() - 1) << "one line: " << result.errors;
}

// A display named but not answering (a server gone or resetting) ends the copy too, instead of
// leaving it to play with no window; with no driver named, SDL would fall back to offscreen.
TEST(VelmoraProcessTest, ADisplayThatDoesNotAnswerEndsIt) {
  for (const char* driver : {"x11", ""}) {
    ProgramRunner runner;
    runner.SetEnv("DISPLAY", ":9999");
    runner.SetEnv("WAYLAND_DISPLAY", "");
    runner.SetEnv("SDL_VIDEODRIVER", driver);
    const ProgramResult result = runner.Run({"-P", "song.bme"});
    EXPECT_EQ(result.status, 2) << "driver '" << driver << "'";
    EXPECT_NE(result.errors.find("cannot open the display :9999: "), std::string::npos) << result.errors;
  }
}

TEST(VelmoraProcessTest, ExitStatuses) {
  ProgramRunner runner;
  const std::string missing = runner.folder() + "/missing song.bme";
  const ProgramResult quit = runner.Run({"-Q"});
  EXPECT_EQ(quit.status, 1) << quit.errors;
  const ProgramResult error = runner.Run({"-P", "\"" + missing + "\""});
  EXPECT_EQ(error.status, 255) << error.errors;
  EXPECT_NE(error.errors.find("FileLoadError!: " + missing), std::string::npos) << error.errors;
}

// ALSA with no sound card to open (a configuration naming none, whatever the machine has): the
// box says what to do, and ALSA's own lines about the missing card stay off standard error.
TEST(VelmoraProcessTest, NoSoundDeviceIsSaidInTheProgramsWordsOnly) {
  ProgramRunner runner;
  TempDir dir;
  runner.SetEnv("SDL_AUDIODRIVER", "alsa");
  runner.SetEnv("ALSA_CONFIG_PATH", dir.Write("no-card.conf", "\n").string());
  const ProgramResult result = runner.Run({"-P", dir.Write("song.bme", "#00111:01\n#00211:01\n").string()});
  EXPECT_EQ(result.status, 255) << result.errors;
  EXPECT_NE(result.errors.find("DirectSoundInitError"), std::string::npos) << result.errors;
  EXPECT_EQ(result.errors.find("ALSA lib"), std::string::npos) << result.errors;
}

// Ctrl+C in the terminal, kill, a closed terminal: the player ends as Escape ends it, with a
// quit's exit status.
TEST(VelmoraProcessTest, InterruptTerminateAndHangUpEndItAsAQuit) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    ProgramRunner runner;
    TempDir dir;
    const pid_t pid = runner.Start({"-P", dir.Write("song.bme", "#TITLE Song\n#00111:01\n").string()});
    const std::filesystem::path sockets = runner.folder() + "/velmora";
    bool running = false;
    for (int waited = 0; !running && waited < 10000; waited += 20) {
      std::error_code ignored;
      running = !std::filesystem::is_empty(sockets, ignored) && !ignored;
      usleep(20000);
    }
    ASSERT_TRUE(running) << "the player's window appears";
    kill(pid, signal);
    const ProgramResult result = runner.Wait(pid, 5000);
    EXPECT_EQ(result.signal, 0) << strsignal(signal) << " is handled: " << result.errors;
    EXPECT_EQ(result.status, 0) << strsignal(signal) << " ends the player as a quit does: " << result.errors;
  }
}

// The same signals while the player loads a long chart, at its start or when a second start
// hands the chart over: the load stops within a file's decode and the player ends as a quit
// ends it, with no load error box.
TEST(VelmoraProcessTest, ASignalDuringALongLoadEndsItAsAQuit) {
  TempDir dir;
  const LongLoadChart chart = WriteLongLoadChart(dir, "long.bme");
  ASSERT_FALSE(chart.path.empty()) << "sox makes the sound";
  const std::string small = dir.Write("small.bme", "#TITLE Small\n#00111:01\n").string();
  const struct {
    bool handedOver;
    int signal;
  } cases[] = {{false, SIGTERM}, {true, SIGINT}};
  for (const auto& [handedOver, signal] : cases) {
    SCOPED_TRACE(std::string(handedOver ? "handed over, " : "at start, ") + strsignal(signal));
    ProgramRunner runner;
    runner.SetEnv(kLongLoadBudgetName, kLongLoadBudgetMiB);
    const pid_t pid = runner.StartProgram(OnOneProcessor({VELMORA_BINARY, "-P", handedOver ? small : chart.path}));
    ASSERT_TRUE(CatchesSignalWithin(pid, signal, 60000)) << "the player sets its handler";
    if (handedOver) {
      ASSERT_TRUE(WindowAppears(runner, pid)) << runner.Wait(pid, 0).errors;
      EXPECT_EQ(runner.Run({chart.path}).status, 1) << "the second start hands the chart over";
    }
    ASSERT_TRUE(HasReadWithin(pid, 20 * chart.soundBytes, 60000)) << "the player loads the sounds";
    kill(pid, signal);
    const ProgramResult result = runner.Wait(pid, 10000);
    EXPECT_EQ(result.signal, 0) << result.errors;
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(result.errors.find("FileLoadError!"), std::string::npos) << result.errors;
  }
}

// A signal while the start-up's open dialog shows (no chart named) closes the dialog and ends
// the player as a quit does, without waiting for the chooser's answer.
TEST(VelmoraProcessTest, ASignalWhileTheOpenDialogShowsEndsItAsAQuit) {
  TempDir dir;
  const std::string shown = (dir.path() / "shown").string();
  const std::string zenity = dir.Write("bin/zenity", "#!/bin/sh\n: > '" + shown + "'\necho /late.bme\nexec sleep 20\n").string();
  std::filesystem::permissions(zenity, std::filesystem::perms::owner_all);
  ProgramRunner runner;
  runner.SetEnv("PATH", (dir.path() / "bin").string() + ":/usr/bin:/bin");
  runner.SetEnv("WAYLAND_DISPLAY", "velmora-test");
  const pid_t pid = runner.Start({});
  for (int waited = 0; waited < 10000 && !std::filesystem::exists(shown); waited += 10) usleep(10000);
  ASSERT_TRUE(std::filesystem::exists(shown)) << "the dialog shows: " << runner.Wait(pid, 0).errors;
  kill(pid, SIGTERM);
  const ProgramResult result = runner.Wait(pid, 10000);
  EXPECT_EQ(result.signal, 0) << result.errors;
  EXPECT_EQ(result.status, 0) << result.errors;
}

// A chart path as an editor under Wine gives it: Z: is the Unix root, C: the drive of the
// WINEPREFIX in the copy's environment; the copy loads the chart and quits when told to.
TEST(VelmoraProcessTest, LoadsAChartByItsWinePath) {
  TempDir prefix;
  std::filesystem::create_directories(prefix.path() / "drive_c");
  std::filesystem::create_directories(prefix.path() / "dosdevices");
  std::filesystem::create_symlink("../drive_c", prefix.path() / "dosdevices/c:");
  const std::string chart = prefix.Write("drive_c/Charts/Song.bme", "#TITLE Song\n#00111:01\n").string();
  std::string unixAsWindows = "Z:" + chart;
  for (char& c : unixAsWindows) c = c == '/' ? '\\' : c;
  for (const std::string& path : {unixAsWindows, std::string("C:\\charts\\SONG.BME")}) {
    ProgramRunner runner;
    runner.SetEnv("WINEPREFIX", prefix.path().string());
    const pid_t pid = runner.Start({"-P", path});
    ASSERT_TRUE(WindowAppears(runner, pid)) << path << ": " << runner.Wait(pid, 0).errors;
    EXPECT_EQ(runner.Run({"-Q"}).status, 1);
    const ProgramResult result = runner.Wait(pid, 5000);
    EXPECT_EQ(result.status, 0) << path << ": " << result.errors;
  }
}

// An editor's second start that only hands over needs no display: it shows nothing. -Q alone
// needs none either.
TEST(VelmoraProcessTest, AHandOverNeedsNoDisplay) {
  ProgramRunner runner;
  TempDir dir;
  EXPECT_EQ(runner.Run({"-Q"}).status, 1);
  const pid_t pid = runner.Start({dir.Write("song.bme", "#TITLE Song\n#00111:01\n").string()});
  ASSERT_TRUE(WindowAppears(runner, pid)) << runner.Wait(pid, 0).errors;
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) runner.SetEnv(name, "");
  const ProgramResult handOver = runner.Run({"-N2", "-P"});
  EXPECT_EQ(handOver.status, 1) << handOver.errors;
  EXPECT_EQ(handOver.errors.find("needs a display"), std::string::npos) << handOver.errors;
  const ProgramResult quit = runner.Run({"-Q"});
  EXPECT_EQ(quit.status, 1) << quit.errors;
  EXPECT_EQ(runner.Wait(pid, 5000).status, 0) << "the running copy quits when told to";
}

// A display that goes away under a playing copy ends it with a status of its own, not the
// hand-over's 1.
TEST(VelmoraProcessTest, ALostDisplayEndsItWithStatusThree) {
  Xvfb xvfb(640, 480);
  if (xvfb.display().empty()) GTEST_SKIP() << "Xvfb could not start";
  ProgramRunner runner;
  runner.SetEnv("DISPLAY", xvfb.display());
  runner.SetEnv("WAYLAND_DISPLAY", "");
  runner.SetEnv("SDL_VIDEODRIVER", "x11");
  TempDir dir;
  const pid_t pid = runner.Start({"-P", dir.Write("song.bme", "#TITLE Song\n#00111:01\n").string()});
  ASSERT_TRUE(WindowAppears(runner, pid)) << runner.Wait(pid, 0).errors;
  kill(xvfb.pid(), SIGKILL);
  const ProgramResult result = runner.Wait(pid, 10000);
  EXPECT_EQ(result.status, 3) << result.errors;
  EXPECT_NE(result.errors.find("velmora: the connection to the display was lost\n"), std::string::npos)
      << result.errors;
}

// Started from the menu with no chart, the dialog offers every chart kind the menu entry opens;
// with no chooser to run, a box says so (where a user who sees no terminal sees it) and the
// status is an error box's.
TEST(VelmoraProcessTest, TheOpenDialogOffersBmlAndABoxSaysWhenNoChooserRuns) {
  TempDir tools;
  const std::string arguments = (tools.path() / "arguments").string();
  tools.Write("zenity", "#!/bin/sh\necho \"$*\" > '" + arguments + "'\nexit 1\n");
  std::filesystem::permissions(tools.path() / "zenity", std::filesystem::perms::owner_all);
  for (const std::string& path : {tools.path().string(), std::string("/nonexistent")}) {
    ProgramRunner runner;
    runner.SetEnv("PATH", path);
    runner.SetEnv("DISPLAY", ":velmora-test");
    const ProgramResult result = runner.Run({});
    EXPECT_EQ(result.status, 255) << path << ": " << result.errors;
    const bool chooser = path == tools.path().string();
    EXPECT_EQ(result.errors.find("Error!: No file chooser could be shown: install zenity or kdialog") !=
                  std::string::npos,
              !chooser)
        << result.errors;
  }
  std::ifstream in(arguments);
  std::string given;
  std::getline(in, given);
  EXPECT_NE(given.find("*.[bB][mM][lL]"), std::string::npos) << given;
}

}  // namespace
