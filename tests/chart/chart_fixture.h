// Chart texts for tests: written to a fresh folder and loaded with a sound device and a screen,
// whose slots the chart fills and points into.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "chart/chart.h"
#include "sound/sound_device.h"
#include "tests/support/temp_dir.h"
#include "video/screen.h"

class ChartFixture {
 public:
  ChartFixture()
      : sound(std::make_unique<CDSound>()),
        draw(std::make_unique<CDDraw>()),
        chart(std::make_unique<CBMS>(draw.get(), sound.get())) {}

  // Writes text as `name` in the folder and loads it; the result of CBMS::Load.
  int Load(const std::string& text, const std::string& name = "chart.bme", int measureOffset = 0) {
    path = dir.Write(name, text).string();
    return chart->Load(path.c_str(), measureOffset);
  }

  // Load, then Compile; the result of Compile, or -1 when the load failed.
  int LoadAndCompile(const std::string& text) { return Load(text) == 0 ? -1 : chart->Compile(); }

  TempDir dir;
  std::string path;
  std::unique_ptr<CDSound> sound;
  std::unique_ptr<CDDraw> draw;
  std::unique_ptr<CBMS> chart;
};

// The stored events of a list, in file order or, after Compile, in time order.
inline std::vector<BmsEvent> StoredEvents(const BmsEventList& list) {
  return std::vector<BmsEvent>(list.pEvents, list.pEvents + list.nStored);
}

inline std::vector<BmsEvent> SortedEvents(const BmsEventList& list) {
  std::vector<BmsEvent> events;
  for (int i = 0; i < list.nStored; ++i) events.push_back(*list.ppSorted[i]);
  return events;
}

// Lines joined with CR LF, as chart files from Windows have them.
inline std::string CrLf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}
