// The window procedure driven by messages on a started player: every command in every playback
// condition, the remote commands and their lock, the speed message, and the sounds in every
// slot following pause and resume.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>

#include "app/app_globals.h"
#include "app/main_loop.h"
#include "app/window/about.h"
#include "app/window/messages.h"
#include "platform/dsound/dsound_control.h"
#include "playback/playback_state.h"
#include "sound/sound_device.h"
#include "tests/app/fake_chooser.h"
#include "tests/app/isolated.h"
#include "tests/app/player_rig.h"

namespace {

// Drives a started player with posted messages and keys, then reads its condition, chart time,
// globals and sound buffers back. Each scenario runs in RunIsolated, whose body appends what it
// observes to a string; the returned report is compared as a whole, so a mismatch shows the
// sequence around it. The command table is crossed with these condition names, and the other tests
// walk through longer sequences. Player state lives in globals such as g_nStartMeasure and
// g_fScrollScale and carries over from one message to the next, so the order of steps within a
// scenario matters.
const char* const kConditions[] = {"Waiting", "Playing", "Paused", "Held", "Ended"};

// One table row. A row with an empty map still asserts something: the command must leave all five
// conditions as they were.
struct Command {
  const char* name;
  std::function<void(PlayerRig&)> run;
  // Condition after the command, by condition before; absent: unchanged.
  std::map<std::string, std::string> changes;
};

// With both SWP_NOSIZE and SWP_NOMOVE set, the message announces neither a move nor a resize. The
// table expects it to release Held playback.
WINDOWPOS g_zOrderOnly = {nullptr, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE};
// Without SWP_NOMOVE this counts as a real move, so Held must stay Held.
WINDOWPOS g_move = {nullptr, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER};

// Playing has no entry because these commands keep a playing chart playing.
const std::map<std::string, std::string> kAllToPlaying = {
    {"Waiting", "Playing"}, {"Paused", "Playing"}, {"Held", "Playing"}, {"Ended", "Playing"}};

// Held and Paused differ in what ends them: closing a menu or ending a move resumes Held but
// leaves Paused alone, while Space and remote play resume Paused but leave Held alone. Ended
// becomes Paused when a menu opens, so closing that menu does not start playback.
std::vector<Command> Commands() {
  return {
      {"Enter", [](PlayerRig& r) { r.Key(VK_RETURN); }, kAllToPlaying},
      {"remote restart", [](PlayerRig& r) { r.Post(WM_REMOTE_RESTART); }, kAllToPlaying},
      {"remote seek", [](PlayerRig& r) { r.Post(WM_REMOTE_SEEK, 1); }, kAllToPlaying},
      {"Left", [](PlayerRig& r) { r.Key(VK_LEFT); }, kAllToPlaying},
      {"Right", [](PlayerRig& r) { r.Key(VK_RIGHT); }, kAllToPlaying},
      {"Home", [](PlayerRig& r) { r.Key(VK_HOME); }, kAllToPlaying},
      {"F5", [](PlayerRig& r) { r.Key(VK_F5); }, kAllToPlaying},
      {"Up", [](PlayerRig& r) { r.Key(VK_UP); }, {}},
      {"Down", [](PlayerRig& r) { r.Key(VK_DOWN); }, {}},
      {"Space", [](PlayerRig& r) { r.Key(VK_SPACE); }, {{"Playing", "Paused"}, {"Paused", "Playing"}}},
      {"remote stop", [](PlayerRig& r) { r.Post(WM_REMOTE_STOP); }, {{"Playing", "Paused"}}},
      {"remote play", [](PlayerRig& r) { r.Post(WM_REMOTE_PLAY); }, {{"Paused", "Playing"}}},
      {"frame press", [](PlayerRig& r) { r.Post(WM_NCLBUTTONDOWN, 2); }, {{"Playing", "Held"}, {"Ended", "Paused"}}},
      {"menu opened", [](PlayerRig& r) { r.Post(WM_ENTERMENULOOP); }, {{"Playing", "Held"}, {"Ended", "Paused"}}},
      {"menu closed", [](PlayerRig& r) { r.Post(WM_EXITMENULOOP); }, {{"Held", "Playing"}}},
      {"move ended", [](PlayerRig& r) { r.Post(WM_EXITSIZEMOVE); }, {{"Held", "Playing"}}},
      {"z-order only", [](PlayerRig&) { SendMessageA(g_hWnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&g_zOrderOnly)); },
       {{"Held", "Playing"}}},
      {"a move", [](PlayerRig&) { SendMessageA(g_hWnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&g_move)); }, {}},
      {"About box, closed", [](PlayerRig& r) { r.Post(WM_SYSCOMMAND, kMenuCommandAbout); },
       {{"Ended", "Paused"}, {"Held", "Playing"}}},
      {"open dialog, cancelled", [](PlayerRig& r) { r.Post(WM_LBUTTONDBLCLK); }, {{"Held", "Playing"}}},
      {"remote speed", [](PlayerRig& r) { r.Post(WM_REMOTE_SPEED, 200); }, {}},
      {"another key", [](PlayerRig& r) { r.Key('A'); }, {}},
  };
}

TEST(WindowProcTest, EveryCommandInEveryCondition) {
  const std::string report = RunIsolated([](std::string& out) {
    FakeChooser chooser("exit 1");  // every dialog is cancelled
    PlayerRig rig;
    rig.Start(WriteSoundChart(rig, "song.bme", ""));
    std::string inBox;
    // Runs while the box is up, in the middle of command.run, so it catches the condition that is
    // gone again once the command returns.
    rig.onBox = [&](const ShownBox& box) {
      inBox = box.caption + " " + PlayerRig::Condition();
      if (box.text != kAboutText || box.type != (MB_OK | MB_ICONINFORMATION)) inBox += " (text or type)";
    };
    for (const Command& command : Commands()) {
      for (const char* before : kConditions) {
        rig.AdvanceClock(10);
        // Forces the starting condition for each pair, so a result does not depend on where the
        // previous command left playback.
        PlayerRig::SetCondition(before);
        // Cleared per pair; otherwise one About box would be reported again for the commands after
        // it.
        inBox.clear();
        command.run(rig);
        const auto change = command.changes.find(before);
        const std::string expected = change != command.changes.end() ? change->second : before;
        if (PlayerRig::Condition() != expected) {
          out += std::string(command.name) + " from " + before + ": " + PlayerRig::Condition() + ", not " + expected + "\n";
        }
        // Box lines are written for whichever command shows one, so an unexpected box from another
        // command also makes the report differ.
        if (!inBox.empty()) out += std::string(command.name) + " from " + before + ", in the box: " + inBox + "\n";
      }
    }
  });
  // The About box shows with playback held (or paused, from the end of the chart).
  EXPECT_EQ(report,
            "About box, closed from Waiting, in the box: VersionInfo Waiting\n"
            "About box, closed from Playing, in the box: VersionInfo Held\n"
            "About box, closed from Paused, in the box: VersionInfo Paused\n"
            "About box, closed from Held, in the box: VersionInfo Held\n"
            "About box, closed from Ended, in the box: VersionInfo Paused\n");
}

TEST(WindowProcTest, PauseLeavesThePausedSpanOutOfChartTime) {
  const std::string report = RunIsolated([](std::string& out) {
    PlayerRig rig;
    rig.Start(WriteSoundChart(rig, "song.bme", ""));
    rig.Key(VK_RETURN);
    rig.AdvanceClock(500);
    // Both later differences are taken against this one reading, so an error in the first pause
    // would show in the second number too.
    const int atPause = PlayerRig::ChartTimeNow();
    rig.Key(VK_SPACE);
    rig.AdvanceClock(3000);
    rig.Key(VK_SPACE);
    // Would be 3000 if the time spent paused counted as chart time.
    out = std::to_string(PlayerRig::ChartTimeNow() - atPause);
    rig.Post(WM_ENTERMENULOOP);
    rig.AdvanceClock(2000);
    rig.Post(WM_EXITMENULOOP);
    // The same check for a menu hold, which would add 2000.
    out += " " + std::to_string(PlayerRig::ChartTimeNow() - atPause);
  });
  EXPECT_EQ(report, "0 0");
}

// Sounds in the first and the last slot (ids 01 and ZZ), started by the first frames, once
// the device has mixed on to where the pause or resume takes effect.
std::string SoundsPlaying() {
  // Room for one frame of two 16-bit samples, the least that moves the device on.
  std::int16_t frame[2];
  DSoundMixOffline(frame, 1);
  // One digit per slot: "10" would mean that the first slot plays and the last one is silent, as
  // when a loop over the slots stops short.
  return std::to_string(g_pDSound->pBuffer[1]->IsPlaying()) + std::to_string(g_pDSound->pBuffer[kObjectIdCount - 1]->IsPlaying());
}

TEST(WindowProcTest, PauseAndResumeReachEverySlot) {
  const std::string report = RunIsolated([](std::string& out) {
    PlayerRig rig;
    rig.Start(WriteSoundChart(rig, "song.bme", ""));
    CFrameCounter counter;
    rig.Key(VK_RETURN);
    rig.AdvanceClock(2000);  // past both sounds of measure 0 (at 1000 and 1923 ms)
    // Moving the clock starts no sound by itself; drawing a frame starts those that have come due.
    DrawFrame(&counter);
    out += SoundsPlaying();
    // The unary plus turns each lambda into a plain function pointer. Every lambda has its own
    // type, and the braced list needs a single one.
    for (auto step : {+[](PlayerRig& r) { r.Key(VK_SPACE); }, +[](PlayerRig& r) { r.Key(VK_SPACE); },
                      +[](PlayerRig& r) { r.Post(WM_ENTERMENULOOP); }, +[](PlayerRig& r) { r.Post(WM_EXITMENULOOP); },
                      +[](PlayerRig& r) { r.Key(VK_RETURN); }}) {
      step(rig);
      out += " " + SoundsPlaying();
    }
  });
  // Pairs in order: playing, Space, Space, menu opened, menu closed, Enter. Enter ends in "00"
  // because the restart silences both slots and no frame is drawn afterwards to start them again.
  EXPECT_EQ(report, "11 00 11 00 11 00");
}

// The chart ends, time passes, the menu or the About box opens and closes, and Space plays from
// the start measure, not from as far past it as the chart stood ended.
TEST(WindowProcTest, SpaceAfterTheEndAndAMenuPlaysFromTheStartMeasure) {
  for (const bool about : {false, true}) {
    const std::string report = RunIsolated([about](std::string& out) {
      PlayerRig rig;
      rig.Start(WriteSoundChart(rig, "song.bme", "", 2));
      // What the box shows is checked in EveryCommandInEveryCondition; here it just has to open
      // and close.
      rig.onBox = [](const ShownBox&) {};
      CFrameCounter counter;
      rig.Key(VK_RETURN);
      DrawFrame(&counter);
      // Read before the clock moves again, so it is the chart time at which play from the start
      // measure begins.
      const int start = PlayerRig::ChartTimeNow();
      rig.AdvanceClock(60000);  // long past the end of the chart
      // This frame lets the player notice that the clock has run past the end before the condition
      // is read.
      DrawFrame(&counter);
      out += PlayerRig::Condition();
      // Time spent ended, in the menu and paused must all stay out of the final difference. A leak
      // of this step alone would turn the 0 into 5000.
      rig.AdvanceClock(5000);
      if (about) {
        rig.Post(WM_SYSCOMMAND, kMenuCommandAbout);
      } else {
        rig.Post(WM_ENTERMENULOOP);
        rig.AdvanceClock(1000);
        rig.Post(WM_EXITMENULOOP);
      }
      out += " " + PlayerRig::Condition();
      rig.AdvanceClock(1000);
      rig.Key(VK_SPACE);
      out += " " + PlayerRig::Condition() + " " + std::to_string(PlayerRig::ChartTimeNow() - start);
    });
    // Both variants expect the same report, so the streamed name tells which one failed.
    EXPECT_EQ(report, "Ended Paused Playing 0") << (about ? "About box" : "menu");
  }
}

TEST(WindowProcTest, RemoteSeekAndItsLimits) {
  const std::string report = RunIsolated([](std::string& out) {
    PlayerRig rig;
    rig.Start(WriteSoundChart(rig, "song.bme", "", 4));
    rig.Post(WM_REMOTE_SEEK, 2);
    // The position is stored one less than the bar's time, hence the -1 in the report.
    out += std::to_string(g_nStartMeasure) + " " + std::to_string(g_nSeekOffset - g_pBarList[2].nTime);
    rig.Post(WM_REMOTE_SEEK, 999);  // past the end: stored, the position stays
    out += " " + std::to_string(g_nStartMeasure) + " " + std::to_string(g_nSeekOffset - g_pBarList[2].nTime);
    // The cast wraps to the largest WPARAM value, and the window procedure has to read it back as
    // signed: start measure -1, position 0.
    rig.Post(WM_REMOTE_SEEK, static_cast<WPARAM>(-1));
    out += " " + std::to_string(g_nStartMeasure) + " " + std::to_string(g_nSeekOffset) + " " + PlayerRig::Condition();
  });
  EXPECT_EQ(report, "2 -1 999 -1 -1 0 Playing");
}

TEST(WindowProcTest, RemoteSpeed) {
  const std::string report = RunIsolated([](std::string& out) {
    PlayerRig rig;
    rig.Start(WriteSoundChart(rig, "song.bme", ""));
    // Both limits and their outer neighbours: 10 and 800 are taken, while 9, 801 and -100 set the
    // speed to 0.5.
    for (long long hundredths : {9LL, 10LL, 150LL, 800LL, 801LL, -100LL}) {
      rig.Post(WM_REMOTE_SPEED, static_cast<WPARAM>(hundredths));
      // Exact float equality holds because the expected value is computed with the same product,
      // hundredths * 0.01f. The first flag says the value was taken, the second that the speed is
      // 0.5; no input here equals 50, so both cannot be 1.
      out += std::to_string(hundredths) + "=" + std::to_string(g_fScrollScale == hundredths * 0.01f) + "/" +
             std::to_string(g_fScrollScale == 0.5f) + " ";
    }
  });
  EXPECT_EQ(report, "9=0/1 10=1/0 150=1/0 800=1/0 801=0/1 -100=0/1 ");
}

// Left and Right play from the measure before and after the one playing, up to the last that
// is not the chart's closing empty one,
// and leave the start measure for Home; Up and Down step the scroll speed by 0.1 within 0.1 to
// 8.0; F5 loads the chart again from its file.
TEST(WindowProcTest, KeysForMovingInTheChart) {
  const std::string report = RunIsolated([](std::string& out) {
    PlayerRig rig;
    rig.Start(WriteSoundChart(rig, "song.bme", "#TITLE Keys\n", 4));
    // Turns the stored position back into a measure number by looking for the bar whose time less
    // one equals it, and gives "?" if the position is at no bar.
    const auto measure = [] {
      for (int m = 0; m < g_nBarCount; ++m) {
        if (g_nSeekOffset == g_pBarList[m].nTime - 1) return std::to_string(m);
      }
      return std::string("?");
    };
    rig.Post(WM_REMOTE_SEEK, 2);
    // From measure 2, the first Right reaches 3 and three more stay there, Home returns to 2, and
    // Left gives 1, 0 and 0 again: "33332100".
    for (WPARAM key : {VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_HOME, VK_LEFT, VK_LEFT, VK_LEFT}) {
      rig.Key(key);
      out += measure();
    }
    out += " start " + std::to_string(g_nStartMeasure) + ";";
    // Not a multiple of 0.1, so 124, 114, 104 shows that the keys add and subtract a step instead
    // of snapping to tenths.
    g_fScrollScale = 1.14f;
    for (WPARAM key : {VK_UP, VK_DOWN, VK_DOWN}) {
      rig.Key(key);
      // Rounded because repeated float steps may land slightly beside the exact hundredth.
      out += " " + std::to_string(std::lround(g_fScrollScale * 100));
    }
    // One step down would give 0.05, so the limit has to bring it to 0.10.
    g_fScrollScale = 0.15f;
    rig.Key(VK_DOWN);
    out += " " + std::to_string(std::lround(g_fScrollScale * 100));
    // One step up would give 8.05, so the limit has to bring it to 8.00.
    g_fScrollScale = 7.95f;
    rig.Key(VK_UP);
    out += " " + std::to_string(std::lround(g_fScrollScale * 100)) + ";";
    // Overwrites the title so that finding the chart's title afterwards proves F5 set it again.
    SetWindowTextA(g_hWnd, "marked");
    rig.Key(VK_F5);
    out += " [" + rig.Title() + "] " + std::to_string(g_nStartMeasure) + " " + measure();
  });
  EXPECT_EQ(report, "33332100 start 2; 124 114 104 10 800; [-(no genre)- Keys  [(no artist)] ] 2 2");
}

TEST(WindowProcTest, RemoteCommandsObeyedThenIgnoredAfterTheLock) {
  const std::string report = RunIsolated([](std::string& out) {
    FakeChooser chooser("echo opened >&2; exit 1");
    PlayerRig rig;
    rig.Start(WriteSoundChart(rig, "song.bme", ""));
    // The same steps run twice on one player. The lock comes second because nothing in this test
    // lifts it.
    for (int lock = 0; lock < 2; ++lock) {
      if (lock == 1) rig.Post(WM_REMOTE_LOCK);
      out += lock == 0 ? "open:" : "locked:";
      // Puts each pass into Playing, without which remote stop would have nothing to change.
      rig.Key(VK_RETURN);
      rig.Post(WM_REMOTE_STOP);
      out += " stop " + PlayerRig::Condition();
      rig.Post(WM_REMOTE_PLAY);
      // In the locked pass this reads Playing because the stop was ignored as well; the stop
      // result is the telling one.
      out += ", play " + PlayerRig::Condition();
      rig.Post(WM_REMOTE_SEEK, 2);
      out += ", seek " + std::to_string(g_nStartMeasure);
      rig.Post(WM_REMOTE_SPEED, 300);
      out += ", speed " + std::to_string(static_cast<int>(g_fScrollScale * 100 + 0.5f));
      // Space and Enter come from the keyboard, so they must still work under the lock.
      rig.Key(VK_SPACE);
      out += ", Space " + PlayerRig::Condition();
      rig.Key(VK_RETURN);
      out += ", Enter " + PlayerRig::Condition();
      // Both counts below are relative to this and cumulative: 1 then 2 when open, 0 then 1 when
      // locked, since a double click still opens the dialog.
      const int dialogs = chooser.Runs();
      rig.Post(WM_REMOTE_OPEN);
      out += ", open " + std::to_string(chooser.Runs() - dialogs);
      rig.Post(WM_LBUTTONDBLCLK);
      out += ", double click " + std::to_string(chooser.Runs() - dialogs);
      // Puts back values that differ from the commanded 2 and 300. Otherwise the locked pass would
      // find them left over and an ignored command would look obeyed.
      g_nStartMeasure = -1;
      g_fScrollScale = 1.0f;
      out += "\n";
    }
    // Post returns true while the player is still running, so a true result here means the locked
    // quit was ignored.
    out += rig.Post(WM_REMOTE_QUIT) ? "locked quit: still running" : "locked quit: quit";
  });
  EXPECT_EQ(report,
            "open: stop Paused, play Playing, seek 2, speed 300, Space Paused, Enter Playing, open 1, double click 2\n"
            "locked: stop Playing, play Playing, seek -1, speed 100, Space Paused, Enter Playing, open 0, double click 1\n"
            "locked quit: still running");
}

TEST(WindowProcTest, EscapeAndCloseQuit) {
  const std::string report = RunIsolated([](std::string& out) {
    PlayerRig rig;
    rig.Start(WriteSoundChart(rig, "song.bme", ""));
    out += rig.Post(WM_KEYDOWN, VK_ESCAPE) ? "Escape ignored" : "Escape quits";
    out += g_pBMS == nullptr && g_pDSound == nullptr && g_pDDraw == nullptr ? ", released" : ", kept";
  });
  EXPECT_EQ(report, "Escape quits, released");
  const std::string remote = RunIsolated([](std::string& out) {
    PlayerRig rig;
    rig.Start(WriteSoundChart(rig, "song.bme", ""));
    out += rig.Post(WM_REMOTE_QUIT) ? "remote quit ignored" : "remote quit quits";
  });
  EXPECT_EQ(remote, "remote quit quits");
  const std::string closed = RunIsolated([](std::string& out) {
    PlayerRig rig;
    rig.Start(WriteSoundChart(rig, "song.bme", ""));
    // Kept apart from the global so that IsWindow can ask about the same handle after the window
    // is destroyed.
    const HWND window = g_hWnd;
    // SendMessageA returns after the message is handled, so the release can be checked before
    // Dispatch takes the quit from the queue.
    SendMessageA(window, WM_CLOSE, 0, 0);
    out += g_pBMS == nullptr && g_pDSound == nullptr && g_pDDraw == nullptr ? "released in WM_DESTROY" : "kept";
    out += IsWindow(window) ? ", window alive" : ", window gone";
    out += rig.Dispatch() ? ", no quit" : ", quit";
  });
  EXPECT_EQ(closed, "released in WM_DESTROY, window gone, quit");
}

}  // namespace
