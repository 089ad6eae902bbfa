// A chart ready to play on a headless screen, on the virtual clock, with the offline mixer:
// what the program's start-up does, minus the window procedure. Shared by the playback tests
// and benchmarks; Start and LoadChart say whether each step worked.
#pragma once

#include <cstdint>
#include <string>

#include "chart/chart.h"
#include "sound/sound_device.h"
#include "tests/support/temp_dir.h"
#include "video/screen.h"

class PlaybackHarness {
 public:
  PlaybackHarness() = default;
  PlaybackHarness(const PlaybackHarness&) = delete;
  PlaybackHarness& operator=(const PlaybackHarness&) = delete;

  // The window, the sound device and the screen with its part surfaces.
  bool Start();
  // Releases everything and puts the playback variables back to their start values.
  void Stop();

  // Writes the chart text and loads, compiles, prepares and seeks to g_nStartMeasure, in place
  // of any chart loaded before; the clock then starts at the seek's offset, playing.
  bool LoadChart(const std::string& chartText);
  void Write(const std::string& name, const std::string& bytes) const { dir.Write(name, bytes); }

  // Moves the clock to chart time t (never backwards) and runs one frame.
  void Frame(int t);

  TempDir dir;
  HWND window = nullptr;
  CDDraw* screen = nullptr;
  CDSound* sound = nullptr;
  CBMS* chart = nullptr;
  int chartTimeNow = 0;
};
