// The player started in-process as the program starts it, headless: virtual clock, offline
// sound, message boxes and the debug log collected. For use inside RunIsolated.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/user32/user32.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"

struct ShownBox {
  HWND owner;
  std::string text;
  std::string caption;
  UINT type;
};

class PlayerRig {
 public:
  PlayerRig();
  ~PlayerRig();
  PlayerRig(const PlayerRig&) = delete;
  PlayerRig& operator=(const PlayerRig&) = delete;

  // Writes a chart (and any files beside it) into the rig's folder; returns its path.
  std::string Write(const std::string& name, const std::string& bytes) const;
  // StartPlayer on the path; the exit code lands in exitCode.
  bool Start(const std::string& chartPath, int x = -1, int y = -1);

  // Posts to the main window, then dispatches as one pass of the main loop does. False when the
  // quit message came.
  bool Post(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  bool Dispatch();
  void Key(WPARAM key) { Post(WM_KEYDOWN, key); }
  void AdvanceClock(unsigned ms) const;

  // "Waiting", "Playing", "Paused", "Held", "Ended" or the three values when none of these.
  static std::string Condition();
  // Puts playback into one of the named conditions, as the program would be in it.
  static void SetCondition(const std::string& condition);
  // Chart time as the next frame reads it when playing.
  static int ChartTimeNow();
  std::string Title() const;

  TempDir dir;
  LogCapture log;
  std::vector<ShownBox> boxes;
  std::function<void(const ShownBox&)> onBox;  // runs while a box "shows"
  int exitCode = 99;

 private:
  static void Listen(HWND owner, const char* text, const char* caption, UINT type, void* self);
};

// A chart of `measures` measures with one key note per measure, sounds 01 and slot id "ZZ"
// (1295) on the background channel and images 01 and "ZZ" on the base layer; the sound and
// image files are written beside it.
std::string WriteSoundChart(const PlayerRig& rig, const std::string& name, const std::string& header, int measures = 4);
// A small PCM WAV file, `ms` long.
std::string TestWav(int ms);
