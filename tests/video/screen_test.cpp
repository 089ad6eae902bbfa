// The screen: Init and its failures, Present's copy to the window, frame pacing on the timer.
#include <gtest/gtest.h>

#include "platform/kernel32/clock.h"
#include "platform/winmm/winmm.h"
#include "tests/video/screen_fixture.h"

namespace {

// True only when both style bits are set, so a false result does not tell which of the two is
// missing.
bool IsTopmostAndShown(HWND window) {
  return (GetWindowLongA(window, GWL_EXSTYLE) & static_cast<LONG>(WS_EX_TOPMOST)) != 0 &&
         (GetWindowLongA(window, GWL_STYLE) & static_cast<LONG>(WS_VISIBLE)) != 0;
}

// Maps client point (0, 0) to screen coordinates. The result compares directly with the arguments
// of InitAtClient, which shifts the window's own position by the frame's left and top so that the
// client area lands there.
POINT ClientOrigin(HWND window) {
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  return origin;
}

TEST_F(ScreenTest, InitSizesTheWindowAndReadsBackTheSurfaces) {
  InitAtClient(40, 60);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(screen->nScreenWidth, kHeadlessScreenWidth);
  EXPECT_EQ(screen->nScreenHeight, kHeadlessScreenHeight);
  EXPECT_EQ(screen->nBackWidth, kClientWidth);
  EXPECT_EQ(screen->nBackHeight, kClientHeight);
  RECT client{};
  GetClientRect(window, &client);
  // A client rectangle starts at (0, 0), so its right and bottom are the width and height.
  EXPECT_EQ(client.right, kClientWidth);
  EXPECT_EQ(client.bottom, kClientHeight);
  EXPECT_EQ(ClientOrigin(window).x, 40);
  EXPECT_EQ(ClientOrigin(window).y, 60);
  EXPECT_TRUE(IsTopmostAndShown(window));
}

// `after` is the number of calls of that kind let through before the one that fails: with
// kCreateSurface, 0 hits the front surface and 1 the back one.
TEST_F(ScreenTest, InitReportsEachFailingStepInABox) {
  const struct {
    DDrawCall call;
    int after;
    const char* message;
  } cases[] = {
      {DDrawCall::kDirectDrawCreateEx, 0, "DirectDrawInitError."},
      {DDrawCall::kSetCooperativeLevel, 0, "DirectDrawSetCoopError."},
      {DDrawCall::kCreateSurface, 0, "CreateFrontError"},
      {DDrawCall::kGetSurfaceDesc, 0, "GetFrontDescError"},
      {DDrawCall::kCreateSurface, 1, "CreateBackError"},
      {DDrawCall::kGetSurfaceDesc, 1, "GetBackDescError"},
  };
  for (const auto& c : cases) {
    // The listener appends to `boxes`, so without this the count below would include the boxes of
    // earlier cases.
    boxes.clear();
    DDrawFailNext(c.call, DDERR_GENERIC, 1, c.after);
    screen = new CDDraw;
    EXPECT_EQ(screen->Init(window, 10, 10, kClientWidth, kClientHeight), 1) << c.message;
    ASSERT_EQ(boxes.size(), 1u) << c.message;
    EXPECT_EQ(boxes[0].text, c.message);
    EXPECT_EQ(boxes[0].caption, "ERROR!");
    EXPECT_EQ(boxes[0].owner, window);
    EXPECT_EQ(boxes[0].type, MB_OK | MB_ICONEXCLAMATION);
    // What was not created is never used (the sanitizers watch).
    screen->Present();
    EXPECT_NE(screen->Blt(0, 0, nullptr, kPartBackground), DD_OK) << c.message;
    // Deleted here because the next case overwrites the pointer. A half-built screen must also
    // release what it made: after "CreateBackError" the front surface already exists, and TearDown
    // expects no live surfaces.
    delete screen;
    screen = nullptr;
    DDrawClearFailures();
  }
}

TEST_F(ScreenTest, PresentCopiesTheVisiblePartOfTheFrameToTheScreen) {
  const int w = kHeadlessScreenWidth;
  const int h = kHeadlessScreenHeight;
  const struct {
    const char* name;
    int x;  // client area's top-left on the screen
    int y;
    int result;
  } cases[] = {
      {"inside", 100, 50, 0},
      {"partly off the left edge", -100, 50, 0},
      {"partly off the top edge", 100, -30, 0},
      {"partly off the right edge", w - 200, 50, 0},
      {"partly off the bottom edge", 100, h - 100, 0},
      {"off the left and top edges", -400, -270, 0},
      {"wholly off to the left", -kClientWidth, 50, 1},
      {"wholly off to the right", w, 50, 1},
      {"wholly off below", 100, h + 5, 1},
  };
  for (const auto& c : cases) {
    InitAtClient(c.x, c.y);
    // Distinct non-zero values make a shifted or missing copy show up as a mismatch below.
    Number(screen->pBack);
    // This read itself moves the clock on, so a reading Present takes afterwards is strictly
    // greater.
    const DWORD before = timeGetTime();
    EXPECT_EQ(screen->Present(), c.result) << c.name;
    EXPECT_GT(screen->nLastTick, before) << c.name << ": the frame's reading is kept whether or not it copied";
    const DDrawPixels back = Pixels(screen->pBack);
    int checked = 0;
    // The loops cover the client area clipped to the screen. At (-400, -270) that leaves 52
    // columns and 10 rows, 520 pixels; at x = -452 the right bound is 0 and nothing is compared.
    for (int y = std::max(c.y, 0); y < std::min(c.y + kClientHeight, h); ++y) {
      for (int x = std::max(c.x, 0); x < std::min(c.x + kClientWidth, w); ++x) {
        ASSERT_EQ(UserScreenPixel(x, y), At(back, x - c.x, y - c.y)) << c.name << " at screen " << x << ", " << y;
        ++checked;
      }
    }
    // Ties the result to the geometry: 0 exactly when some pixel was on the screen. It also keeps
    // a case from passing with no pixel compared.
    EXPECT_EQ(checked > 0, c.result == 0) << c.name;
    delete screen;
    screen = nullptr;
  }
}

TEST_F(ScreenTest, PresentUndoesWhatTheUserDidToTheWindow) {
  InitAtClient(30, 40);
  // HWND_BOTTOM takes away the topmost state, the size becomes 100 × 100 and the window is hidden.
  // SWP_NOMOVE makes the zeros for x and y ignored, so the origin stays at (30, 40).
  SetWindowPos(window, HWND_BOTTOM, 0, 0, 100, 100, SWP_NOMOVE | SWP_HIDEWINDOW);
  ASSERT_FALSE(IsTopmostAndShown(window));
  screen->Present();
  RECT client{};
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, kClientWidth);
  EXPECT_EQ(client.bottom, kClientHeight);
  EXPECT_EQ(ClientOrigin(window).x, 30) << "the window stays where it is";
  EXPECT_EQ(ClientOrigin(window).y, 40);
  EXPECT_TRUE(IsTopmostAndShown(window));
}

TEST_F(ScreenTest, PresentPacesFramesOnTheTimer) {
  InitAtClient(0, 0);
  // Every timer read moves the virtual clock 1 ms on.
  const struct {
    DWORD elapsed;   // since the previous frame's reading
    DWORD kept;      // the reading Present keeps, from the previous one
    DWORD clockAfter;
  } cases[] = {
      {5, 16, 17},    // sleeps 15 - 5 = 10 after the read, then reads again
      {11, 16, 17},   // sleeps 4
      {12, 16, 17},   // reads until more than 15 ms have passed
      {13, 16, 17},
      {14, 16, 17},
      {15, 15, 16},   // no wait
      {40, 40, 41},
  };
  // From 0xFFFFFFF8, 11 ms later the clock reads 3, less than the previous reading; only unsigned
  // subtraction still gives 11.
  const DWORD starts[] = {50000, 0xFFFFFFF8u};  // the second wraps at 2^32 during the frame
  for (const DWORD start : starts) {
    for (const auto& c : cases) {
      PlatformClockUseVirtual(start + c.elapsed, 1);
      screen->nLastTick = start;
      screen->Present();
      EXPECT_EQ(screen->nLastTick - start, c.kept) << "after " << c.elapsed << " ms from " << start;
      EXPECT_EQ(screen->nNowTick, screen->nLastTick);
      // A read returns the time and then steps the clock, so one more than `kept` here means
      // Present did not read the timer again after the reading it kept.
      EXPECT_EQ(timeGetTime() - start, c.clockAfter) << "after " << c.elapsed << " ms from " << start;
    }
  }
}

// Kept from before the sleep, the reading made the next frame find 15 ms gone and present at
// once: frames came in pairs about a frame's work apart.
TEST_F(ScreenTest, AfterASleepTheFrameKeepsTheReadingTakenAfterIt) {
  InitAtClient(0, 0);
  // With a step of 0 reads do not move the clock, so only a sleep can. Both frames must therefore
  // be early enough to sleep: 5 ms gone, then 1 ms; a wait by repeated reads would never end.
  PlatformClockUseVirtual(7005, 0);
  screen->nLastTick = 7000;
  screen->Present();
  EXPECT_EQ(timeGetTime(), 7015u) << "slept 10 ms";
  EXPECT_EQ(screen->nLastTick, 7015u);
  PlatformClockAdvance(1);
  screen->Present();
  EXPECT_EQ(timeGetTime(), 7030u) << "1 ms after the last frame, 14 ms more slept";
  EXPECT_EQ(screen->nLastTick, 7030u);
}

}  // namespace
