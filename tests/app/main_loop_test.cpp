// The main loop: the frame-rate digits on the frame, loop entry with and without -P, the quit
// ending the loop with everything released, and CleanupApp run twice.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/app_globals.h"
#include "app/main_loop.h"
#include "app/shut_down.h"
#include "app/window/messages.h"
#include "platform/ddraw/ddraw_control.h"
#include "platform/winmm/winmm.h"
#include "playback/playback_state.h"
#include "tests/app/isolated.h"
#include "tests/app/player_rig.h"
#include "video/screen.h"
#include "video/sprites.h"

namespace {

// What the 6 x 9 cell at (x, 270) of the back surface shows: a digit, ' ' for the background
// picture there, '?' for anything else.
char CellAt(int x) {
  DDrawPixels back;
  DDrawPixels sprites;
  DDrawPixels background;
  DDrawGetPixels(g_pDDraw->pBack, &back);
  DDrawGetPixels(g_pDDraw->pPart[kPartSprites], &sprites);
  DDrawGetPixels(g_pDDraw->pPart[kPartBackground], &background);
  // The pitch is in bytes and a pixel takes four, so a row is pitchBytes / 4 entries long.
  auto at = [](const DDrawPixels& p, int px, int py) { return p.pixels[py * (p.pitchBytes / 4) + px]; };
  auto matches = [&](const DDrawPixels& source, int sx, int sy) {
    for (int dy = 0; dy < 9; ++dy) {
      for (int dx = 0; dx < 6; ++dx) {
        if (at(back, x + dx, 270 + dy) != at(source, sx + dx, sy + dy)) return false;
      }
    }
    return true;
  };
  for (int digit = 0; digit < 10; ++digit) {
    const RECT& glyph = kSpriteRects[kSpriteDigit0 + digit];
    if (matches(sprites, glyph.left, glyph.top)) return static_cast<char>('0' + digit);
  }
  // The background is compared at the cell's own position, so a cell counts as blank only if the
  // picture there is unchanged in all 54 pixels.
  return matches(background, x, 270) ? ' ' : '?';
}

// Hundreds, tens and units, in adjoining cells six pixels apart; leading zeros are expected blank,
// so 62 reads as " 62".
std::string Counter() { return {CellAt(433), CellAt(439), CellAt(445)}; }

TEST(MainLoopTest, FrameRateDigits) {
  const std::string report = RunIsolated([](std::string& out) {
    PlayerRig rig;
    rig.Start(WriteSoundChart(rig, "song.bme", ""));
    EnterMainLoop();
    CFrameCounter counter;
    for (int frame = 1; frame <= 300; ++frame) {
      DrawFrame(&counter);
      // Frames 255 and 256 stand on either side of the ring filling: at 256 the span is 255 * 16 =
      // 4080 ms, and 255000 / 4080 gives 62, expected on that same frame.
      if (frame == 1 || frame == 255 || frame == 256 || frame == 300) out += "[" + Counter() + "]";
      rig.AdvanceClock(16);
    }
  });
  EXPECT_EQ(report, "[  0][  0][ 62][ 62]");
}

// Frames made as the loop makes them, each taking a different time to draw, some with a
// message arriving while the frame waits: the screen shows one every 15 ms or more (the
// pacing's frame), never two in quick succession, and the counter shows that rate.
TEST(MainLoopTest, FramesArePresentedAFrameApart) {
  const std::string report = RunIsolated([](std::string& out) {
    PlayerRig rig;
    g_bPlaying = 1;
    rig.Start(WriteSoundChart(rig, "song.bme", "", 40));
    EnterMainLoop();
    CFrameCounter counter;
    const unsigned drawMs[] = {9, 6, 10, 2, 2, 8, 3, 0, 30, 3};
    std::map<DWORD, int> intervals;  // ms between two frames reaching the screen, and how often
    DWORD shown = 0;
    int quit = 0;
    for (int frame = 0; frame < 400; ++frame) {
      DrawFrame(&counter);
      rig.AdvanceClock(drawMs[frame % (sizeof drawMs / sizeof drawMs[0])]);
      if (frame % 7 == 0) PostMessageA(g_hWnd, WM_REMOTE_SPEED, 100, 0);
      if (WaitForPresent(&quit)) break;
      g_pDDraw->Present();
      if (frame > 0) ++intervals[timeGetTime() - shown];
      shown = timeGetTime();
    }
    for (const auto& [ms, count] : intervals) out += std::to_string(ms) + " ms x" + std::to_string(count) + " ";
    out += "| " + Counter();
  });
  // Every 10th frame takes 30 ms to draw; the frame after it waits out its own 15 ms.
  EXPECT_EQ(report, "15 ms x359 30 ms x40 |  60") << "frame intervals and the counter";
}

// A key that comes while the loop waits for its frame's time takes effect then, not a frame
// later; the frame is still presented at its time.
TEST(MainLoopTest, AMessageDuringTheFramesWaitIsDispatchedAtOnce) {
  const std::string report = RunIsolated([](std::string& out) {
    PlayerRig rig;
    g_bPlaying = 1;
    rig.Start(WriteSoundChart(rig, "song.bme", ""));
    EnterMainLoop();
    CFrameCounter counter;
    DrawFrame(&counter);
    g_pDDraw->Present();
    const DWORD shown = timeGetTime();
    DrawFrame(&counter);
    rig.AdvanceClock(3);
    PostMessageA(g_hWnd, WM_KEYDOWN, VK_SPACE, 0);
    const DWORD posted = timeGetTime();
    int quit = 0;
    out += WaitForPresent(&quit) ? "quit" : "waited";
    out += " " + PlayerRig::Condition() + " " + std::to_string(g_nPauseTick - posted) + " ms after the key";
    g_pDDraw->Present();
    out += ", presented " + std::to_string(timeGetTime() - shown) + " ms after the frame before";
  });
  EXPECT_EQ(report, "waited Paused 0 ms after the key, presented 15 ms after the frame before");
}

TEST(MainLoopTest, EntryStartsTheClockAndPlaysWithP) {
  for (int playing : {0, 1}) {
    const std::string report = RunIsolated([&](std::string& out) {
      PlayerRig rig;
      g_bPlaying = playing;
      rig.Start(WriteSoundChart(rig, "song.bme", ""));
      // Time spent before loop entry must not count: if EnterMainLoop left the start tick alone,
      // the difference below would be at least 5000 instead of 0.
      rig.AdvanceClock(5000);
      EnterMainLoop();
      out = PlayerRig::Condition() + " " + std::to_string(PlayerRig::ChartTimeNow() - g_nSeekOffset);
      out += g_TimeCaps.wPeriodMin != 0 ? " period raised" : " period not raised";
    });
    EXPECT_EQ(report, std::string(playing ? "Playing" : "Waiting") + " 0 period raised");
  }
}

TEST(MainLoopTest, QuitEndsTheLoopAndReleasesEverything) {
  const std::string report = RunIsolated([](std::string& out) {
    PlayerRig rig;
    rig.Start(WriteSoundChart(rig, "song.bme", ""));
    // Queued beforehand, because the test gets control back only when the loop has ended.
    PostMessageA(g_hWnd, WM_KEYDOWN, VK_ESCAPE, 0);
    out = "exit " + std::to_string(RunMainLoop());
    const bool released = g_pBMS == nullptr && g_pDSound == nullptr && g_pDDraw == nullptr && g_pBarList == nullptr &&
                          g_TimeCaps.wPeriodMin == 0 && g_TimeCaps.wPeriodMax == 0;
    out += released ? ", released" : ", kept";
    // Runs with the globals already cleared. A crash here would lose the whole report, as the
    // child writes it only after the body returns.
    CleanupApp();
    out += ", second cleanup done";
  });
  EXPECT_EQ(report, "exit 0, released, second cleanup done");
}

}  // namespace

// WM_DESTROY however it comes (a posted one, as a stray datagram once brought; the window
// destroyed by hand) releases everything and ends the loop with a quit's status, drawing no
// frame with what it released, even with more messages behind it.
TEST(MainLoopTest, DestructionEndsTheLoopAsAQuitDoes) {
  for (const bool byHand : {false, true}) {
    const std::string report = RunIsolated([&](std::string& out) {
      PlayerRig rig;
      rig.Start(WriteSoundChart(rig, "song.bme", ""));
      if (byHand) {
        DestroyWindow(g_hWnd);
      } else {
        PostMessageA(g_hWnd, WM_DESTROY, 0, 0);
      }
      for (int i = 0; i < 100; ++i) PostMessageA(g_hWnd, WM_KEYDOWN, VK_SPACE, 0);
      out = "exit " + std::to_string(RunMainLoop());
      out += g_pBMS == nullptr && g_pDSound == nullptr && g_pDDraw == nullptr ? ", released" : ", kept";
    });
    EXPECT_EQ(report, "exit 0, released") << (byHand ? "DestroyWindow" : "a posted WM_DESTROY");
  }
}
