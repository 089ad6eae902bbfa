// A chart ready to play on a headless screen, on the virtual clock, with the offline mixer:
// what the program's start-up does, minus the window procedure. Frame(t) runs one frame at
// chart time t.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "chart/chart.h"
#include "platform/ddraw/ddraw_control.h"
#include "sound/sound_device.h"
#include "tests/support/temp_dir.h"
#include "video/screen.h"

class PlaybackRig : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes the chart text (lines end in CR LF) and the files it names, loads, compiles,
  // prepares and seeks to g_nStartMeasure; the clock is then started at the seek's offset.
  void Play(const std::string& chartText);
  void Write(const std::string& name, const std::string& bytes) const { dir.Write(name, bytes); }

  // Moves the clock to chart time t (never backwards) and runs one frame.
  void Frame(int t);

  // The composed frame.
  std::uint32_t Back(int x, int y) const;
  // The top row of the first run of `colour` in column x, scanning down from row `from`; -1.
  int FirstRowOf(int x, std::uint32_t colour, int from = 0) const;
  // Whether the 6 x 9 cell at (x, y) shows sprite `sprite` (a glyph) exactly.
  bool ShowsGlyph(int sprite, int x, int y) const;
  // Whether the rectangle of the back surface is all `colour`.
  bool AllOf(const RECT& area, std::uint32_t colour) const;

  TempDir dir;
  HWND window = nullptr;
  CDDraw* screen = nullptr;
  CDSound* sound = nullptr;
  CBMS* chart = nullptr;
  int chartTimeNow = 0;
};

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kGrey = 0x808080;
constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kRed = 0xFF0000;
