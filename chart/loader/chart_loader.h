// ChartLoader: one load of a chart file into a CBMS, which CBMS::Load runs. A counting pass reads
// the file piece by piece (chart_file_reader.h) and walks each piece's lines (chart_lines.h),
// decides the chart's encoding, takes the resource definitions (header_commands.h), sizes the
// event lists and keeps what the storing pass needs of the lines (kept_lines.h, in spools):
// header texts and each channel line's pair masks and event characters (event_pairs.h). The
// chart's images and sounds are then loaded into the device slots, and a storing pass over the
// kept lines takes the header values and stores the events (channel_events.cpp), each at its
// pair's position (pair_positions.h), each record written once (record_writes.h) and each
// measure sorted as soon as its last line is stored (event_sort.h). The lines that times depend
// on are stored first; the measures and tempo changes are then timed, and the other lines are
// stored list by list, every event timed as it is stored (event_timer.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "chart/channels.h"
#include "chart/chart.h"
#include "chart/loader/chart_file_reader.h"
#include "chart/loader/event_sort.h"
#include "chart/loader/header_commands.h"
#include "chart/loader/kept_lines.h"
#include "chart/loader/loading_list.h"
#include "chart/loader/pair_positions.h"
#include "chart/loader/record_writes.h"

// How much memory one chart's events may take: their records and pointer tables, the measure
// lengths and the stops. The default, 2048 MiB, is a twelfth of a 24 GB desktop's memory and
// more than fifty million events, far beyond any chart; VELMORA_EVENT_BUDGET_MB (whole
// mebibytes, at least 1) sets another. A chart past it is not loaded.
constexpr std::uint64_t kDefaultEventBudgetMiB = 2048;

// VELMORA_EVENT_BUDGET_MB as bytes, or the default.
std::uint64_t ChartEventBudgetBytes();

class EventTimer;
class TextCodePageDetector;

// The sizes at which a load changes how it works. Tests lower them, so that small charts take
// every path that only large ones take otherwise.
struct ChartLoadLimits {
  size_t pieceBytes = kChartPieceBytes;            // read at a time through the buffer
  size_t viewedChartBytes = kViewedChartBytes;     // from this size on, read through a view
  size_t streamedListBytes = kStreamedListBytes;   // records of a larger list go past the caches
  std::uint64_t eventBytes = ChartEventBudgetBytes();  // a chart whose events need more is refused
};

class ChartLoader {
 public:
  explicit ChartLoader(CBMS& chart, const ChartLoadLimits& limits = ChartLoadLimits());
  ChartLoader(const ChartLoader&) = delete;
  ChartLoader& operator=(const ChartLoader&) = delete;

  // As CBMS::Load: nMeasures, or 0 when the file cannot be read or memory runs out.
  int Load(const char* path, int measureOffset);

 private:
  bool RunCountingPass(ChartFileReader& file, TextCodePageDetector& encoding, int measureOffset,
                       const char* path);
  bool CountLine(const char* line, size_t length, bool underscores, int measureOffset,
                 std::string& copy);
  // One channel line of the counting pass: adds its events to the capacities, raises nMeasures
  // to its measure when it counted any and keeps the line when it has something to store.
  // Returns the events counted (1 for channel 02); -1 when memory runs out.
  int CountChannel(int nMeasure, int nChannel, const char* pszData, size_t nDataLength);
  // The memory that the events counted so far will take once their lists are allocated.
  std::uint64_t EventBytes() const;
  // False, with the refusal in the log, once the events counted need more than the budget.
  bool WithinEventBudget(const char* path) const;
  void KeepRandomValues();
  // Also the sorter's room for the largest measure of any list.
  bool AllocateLists();
  // The files into the device slots, one at a time; false, with the files after it left alone,
  // once a console control event waits: a program told to end does not wait for a long load.
  bool LoadImages();
  bool LoadSounds();
  void RunStoringPass();
  // One kept channel line of the storing pass, a measure length or tempo changes, stored
  // untimed; a measure whose last line this is gets sorted.
  void StoreChannel(const KeptLine& line);
  void StoreLength(int nMeasure, const char* pszData);
  void StoreStops(const KeptLine& line);
  void StoreLongEvents(const KeptLine& line);
  void StoreEvents(ChannelKind kind, const KeptLine& line);
  // The kept lines of one event list (kind: kBgm, kImage or kKey), all of whose lines they are;
  // with a timer, the events are timed as they are stored.
  void StoreLines(ChannelKind kind, const KeptLines& lines, const EventTimer* timer);
  // Calls store(resolve) with what fills in what an event of `kind` acts on, which also says
  // whether the event is stored at all.
  template <typename Store>
  void WithResolver(ChannelKind kind, Store store);
  template <typename Store>
  void StoreKeysEndingLongNotes(Store store);
  void ResolveImage(int id, BmsEvent& event);
  void* ImageOf(int id) const;
  LoadingList* ListOfKind(ChannelKind kind);

  CBMS& chart_;
  const ChartLoadLimits limits_;
  ChartLoadState state_;
  KeptChart kept_;
  MeasureSorter sorter_;
  PairPositions positions_;
  LoadingList bgm_;
  LoadingList bpm_;
  LoadingList bga_;
  LoadingList key_;
};
