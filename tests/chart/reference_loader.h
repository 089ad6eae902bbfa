// A plain chart loader for tests only, which ChartLoader is held to: the file read whole, its
// lines split and classified one by one, a pass over them that takes the resource definitions and
// finds the highest measure in use, a pass that takes the header values and stores every event
// in file order, a stable sort of each list by CBMS::CompareEvents, then the measures, the tempo
// changes and each event timed from the tempo in force. No piece, mask, spool, grid, table or
// radix pass: what ChartLoader does to be fast, this does the slow and obvious way.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "chart/chart.h"
#include "chart/loader/chart_loader.h"

struct ReferenceChart {
  std::unique_ptr<CBMS> header;  // header values and resource tables; its lists stay empty
  std::vector<BmsEvent> bgm, bpm, bga, key;  // in event order, timed
  std::vector<BmsStop> stops;                // in position order, timed
  std::vector<BmsEvent> longEvents;          // channels 5x/6x, in event order, timed
  std::vector<BmsLongNote> longNotes;        // in the order of their heads
  std::vector<BmsMeasure> measures;          // empty when the chart has fewer than 3 measures
  int nMeasures = 0;
};

// The chart at `path` as a CBMS with these devices would load it, measures offset by
// measureOffset; events point into the devices' slots, which a CBMS::Load of the same file has
// filled (the reference loads no files). False when the file cannot be read.
bool LoadReference(const std::string& path, int measureOffset, CDDraw* draw, CDSound* sound,
                   ReferenceChart& out);

// The first difference between a chart that CBMS::Load and Compile made and the reference, or ""
// when there is none: the play lists, the exact times of events and measures, what each
// event acts on (a BgaDef by its id, as each chart has its own), and the header values.
std::string DifferenceFromReference(const CBMS& chart, const ReferenceChart& reference);

// Limits under which the loaders are compared, so that small charts take the paths that only
// large ones take as shipped: pieces that cut lines, a view of the file, records written past the
// caches, for some lists or all.
struct NamedLimits {
  const char* name;
  ChartLoadLimits limits;
};
extern const NamedLimits kComparedLimits[4];

// The chart at `path` loaded by ChartLoader under `limits` and compiled, then held to the
// reference: the first difference, or "" when there is none (a file that neither can read has
// none).
std::string CompareLoaders(const std::string& path, int measureOffset, const ChartLoadLimits& limits,
                           CDDraw* draw, CDSound* sound);
