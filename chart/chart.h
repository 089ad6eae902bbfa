// CBMS: one BMS/BME chart. It holds the header values, the resource tables (sound and image
// paths, image cuts, tempo values), the events grouped into lists by kind and the measure
// table, and it hands the timed events to playback as play lists.
//
// Life of a chart: construct with the screen and the sound device, Load (reads the file, fills
// the devices' image and sound slots), Compile (times everything), then any number of play-list
// builds, then destroy. The chart owns its arrays and strings; it owns neither device nor what
// it loaded into their slots: events point into those slots, so the slots must outlive the
// play lists built from this chart.
//
// Either device pointer may be null: the chart then loads no files of that kind and its events
// of that kind point at nothing (velmora-dump reads charts this way).
//
// Files: chart.cpp (construction, release), chart_loader.cpp (Load), chart_file_reader.cpp (the
// file in pieces), chart_lines.h (lines and their kinds), kept_lines.cpp (what the counting
// pass keeps for the storing pass, in a spool.cpp), channel_events.cpp (one channel line
// counted or stored), event_pairs.cpp (which pairs of a line hold events), pair_positions.h
// (where a line's pairs lie), channels.cpp (the channel table), header_commands.cpp (the #
// keywords), text_helpers.cpp (text and ids), event_timer.cpp (the time of an event),
// chart_compiler.cpp (Compile), event_sort.cpp (event order), play_lists.cpp (play lists),
// play_records.h (what a play record holds for an event or a measure).
#pragma once

#include <cstddef>
#include <cstdint>

#include "chart/play_record.h"
#include "common/object_id.h"

enum class ChannelKind;
class EventTimer;
class KeptLines;
struct KeptChart;
struct KeptLine;
class MeasureSorter;
class PairPositions;
class CDDraw;
class CDSound;

constexpr int kChartPathBytes = 260;  // a sound or image path: 259 characters and the NUL
constexpr int kLastMeasureNumber = 999;  // channel lines have three decimal digits of measure

// One event of a channel line. The two int32 fields sit side by side, so that the record
// has no padding: 32 bytes, and a chart touches fewer pages for its events.
struct BmsEvent {
  int32_t nMeasure;
  int32_t nChannel;  // channel code; image events that carry a BgaDef have kBgaDefChannel added
  double dPos;       // 0 <= dPos < 1: index of the event's pair on its line / pairs on the line
  double dTime;      // milliseconds on the chart's time axis; 0.0 until timed (see Compile)
  union {
    void* pTarget;     // CDSBuffer, CDIB or BgaDef the event acts on; null for an empty slot
    double dBpmValue;  // tempo events: the BPM that holds from this event on
  };
};

// Where an event lies on the chart, its measure and its position in it as one number: events
// are ordered by it (CBMS::CompareEvents), and a tempo change applies from its own key on. A
// measure number is exact as a double, which a caller may keep it as.
inline double EventKey(double measure, double pos) { return measure + pos; }

// The events of one kind, allocated once at the size the counting pass found. The records and
// their pointer table live and die together, so they share one block, which pEvents owns.
// The records stay in file order; the pointer table holds each measure's events together, and
// the loader puts each measure in event order as soon as it has stored the measure's last line.
// Until then the measure's slots hold sort entries (see PutSortEntry), not pointers.
struct BmsEventList {
  BmsEvent* pEvents = nullptr;    // nCount records, then the nCount pointers of ppSorted
  int32_t nCount = 0;             // capacity
  BmsEvent** ppSorted = nullptr;  // nStored pointers into pEvents, in event order once loaded
  int32_t nStored = 0;            // records written, and the index of the next free one
  // Measure m's pointers are ppSorted[nMeasureStart[m]] up to nMeasureStart[m + 1], for the
  // measures up to the highest that has events. While loading, nMeasureNext[m] is first the
  // events counted in measure m, then where its next pointer goes, and nMeasureLines[m] the
  // lines of measure m still to be stored. The counting pass sized every measure's share for
  // the events that it kept; the storing pass keeps its writes inside the share. nMeasureGrid[m]
  // joins the pair counts of those lines (JoinGrid), for the sort of the measure.
  int32_t nMeasureStart[kLastMeasureNumber + 2] = {};
  int32_t nMeasureNext[kLastMeasureNumber + 1] = {};
  int32_t nMeasureLines[kLastMeasureNumber + 1] = {};
  int32_t nMeasureGrid[kLastMeasureNumber + 1] = {};

  // Takes the block and gives each measure up to lastMeasure its share of the pointer table.
  bool Allocate(int32_t lastMeasure);  // false when memory runs out; the list is then empty
  int32_t LargestMeasure(int32_t lastMeasure) const;  // events in the largest share
  void Free();
  // Once every event is stored: moves the measures' pointers together where events that were
  // counted were not stored, so that the table is nStored pointers long.
  void CloseGaps(int32_t lastMeasure);
};

// One channel-02 line: the length of a measure as a factor of four beats.
struct BmsMeasureLength {
  int32_t nMeasure;
  double dLength;
};

// One entry of the measure table.
struct BmsMeasure {
  double dLength;    // factor of four beats, 1.0 unless a channel-02 line sets it
  double dStart;     // milliseconds
  double dDuration;  // milliseconds
};

// One #BGA definition: a cut of a source image placed in the 256 x 256 image area.
// All zero for an id that no #BGA line defined.
struct BgaDef {
  int32_t nSrcLeft;
  int32_t nSrcTop;
  int32_t nSrcRight;   // exclusive
  int32_t nSrcBottom;  // exclusive
  int32_t nDstX;
  int32_t nDstY;
  int32_t nBmp;  // object id of the source image
};

class CBMS {
 public:
  CBMS(CDDraw* draw, CDSound* sound);
  ~CBMS();
  CBMS(const CBMS&) = delete;
  CBMS& operator=(const CBMS&) = delete;

  // Reads the chart file, loads the sounds and images it names and times the events it stores
  // (bCompiled). Returns nMeasures (at least 2), or 0 when the file cannot be read; the chart is
  // then unchanged. measureOffset is added to every event's measure (the application passes 0).
  int Load(const char* path, int measureOffset);

  // Times the measures and every event, unless Load has done so (bCompiled), as it does but when
  // memory runs out. 0, or 1 when the chart has fewer than 3 measures or memory runs out.
  int Compile();

  // Play lists: each builder frees the caller's list and makes a new one, in time order,
  // unless its source is empty, in which case the caller's list stays as it was.
  void GetBgmPlayList(PlayRecord** ppList, int* pnCount) const;
  void GetBgaPlayList(PlayRecord** ppList, int* pnCount) const;
  void GetKeyPlayList(PlayRecord** ppList, int* pnCount) const;
  void GetBpmPlayList(PlayRecord** ppList, int* pnCount) const;
  void GetBarPlayList(PlayRecord** ppList, int* pnCount) const;
  static void FreePlayList(PlayRecord** ppList, int* pnCount);

  // One channel line of the counting pass: adds its events to the capacities, raises nMeasures
  // to its measure when it counted any and keeps the line when it has something to store.
  // Returns the events counted (1 for channel 02); -1 when memory runs out.
  int CountChannel(int nMeasure, int nChannel, const char* pszData, size_t nDataLength,
                   KeptChart& kept);
  // One kept channel line of the storing pass, a measure length or tempo changes, stored
  // untimed; a measure whose last line this is gets sorted.
  void StoreChannel(const KeptLine& line, MeasureSorter& sorter, PairPositions& positions);
  // The kept lines of one event list (kind: kBgm, kImage or kKey), all of whose lines they are;
  // with a timer, the events are timed as they are stored.
  void StoreLines(ChannelKind kind, const KeptLines& lines, MeasureSorter& sorter,
                  PairPositions& positions, const EventTimer* timer);

  // The order of events: by measure + position, then by channel. -1, 0 or 1.
  static int CompareEvents(const BmsEvent* a, const BmsEvent* b);

  BmsEventList bgmList;  // channel 01
  BmsMeasureLength* pLengths;
  int32_t nLengths;  // capacity of pLengths
  int32_t nLengthsStored;
  BmsEventList bpmList;  // channels 03 and 08
  BmsEventList bgaList;  // channels 04, 06, 07
  BmsEventList keyList;  // channels 11-19, 21-29, 31-39, 41-49

  char* pszTitle;  // heap copies; null when the chart has no such line
  char* pszArtist;
  char* pszGenre;
  int32_t nPlayer;
  double dBpm;  // initial tempo
  int32_t nPlayLevel;
  int32_t nRank;
  int32_t nVolWav;
  int32_t nTotal;

  char szWavPath[kObjectIdCount][kChartPathBytes];  // empty: no #WAV line for the id
  char szBmpPath[kObjectIdCount][kChartPathBytes];
  BgaDef bgaDefs[kObjectIdCount];
  double dBpmTable[kObjectIdCount];

  BmsMeasure* pMeasures;  // nMeasures entries once compiled
  int32_t nMeasures;      // highest measure in use + 2, so the last measure is an empty one
  bool bCompiled;         // measures and events timed, by the load itself or by Compile

  CDSound* pSound;
  CDDraw* pDraw;

 private:
  void SetDefaults();
  void Release();
  bool AllocateLists(MeasureSorter& sorter);
  void LoadImages();
  void LoadSounds();
  void StoreLength(int nMeasure, const char* pszData);
  void StoreEvents(ChannelKind kind, const KeptLine& line, MeasureSorter& sorter,
                   PairPositions& positions);
  // Calls store(resolve) with what fills in what an event of `kind` acts on, which also says
  // whether the event is stored at all.
  template <typename Store>
  void WithResolver(ChannelKind kind, Store store);
  void ResolveImage(int id, BmsEvent& event);
  void* ImageOf(int id) const;
  BmsEventList* ListOfKind(ChannelKind kind);

  int BuildMeasureTable();
  void TimeBpmChanges();
  bool TimeTempo(EventTimer& timer);
};
