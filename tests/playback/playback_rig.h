// The playback harness as a test fixture, with ways to look at the composed frame.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/ddraw/ddraw_control.h"
#include "tests/playback/playback_harness.h"

class PlaybackRig : public ::testing::Test, public PlaybackHarness {
 protected:
  void SetUp() override { ASSERT_TRUE(Start()); }
  void TearDown() override { Stop(); }

  void Play(const std::string& chartText) { ASSERT_TRUE(LoadChart(chartText)); }

  // The composed frame.
  std::uint32_t Back(int x, int y) const;
  // The top row of the first run of `colour` in column x, scanning down from row `from`; -1.
  int FirstRowOf(int x, std::uint32_t colour, int from = 0) const;
  // Whether the 6 x 9 cell at (x, y) shows sprite `sprite` (a glyph) exactly.
  bool ShowsGlyph(int sprite, int x, int y) const;
  // Whether the rectangle of the back surface is all `colour`.
  bool AllOf(const RECT& area, std::uint32_t colour) const;
};

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kGrey = 0x808080;
constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kBlue = 0x0000FF;
