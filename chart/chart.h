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
// Files: chart.cpp (construction, release; Load hands the file to chart/loader/chart_loader.h),
// channels.cpp (the channel table), text_helpers.cpp (text and ids), chart_compiler.cpp
// (Compile), long_notes.cpp (long notes paired once timed), play_lists.cpp (play lists),
// play_records.h (what a play record holds for an event or a measure).
#pragma once

#include <cstddef>
#include <cstdint>

#include "chart/id_table.h"
#include "chart/play_record.h"
#include "chart/timing.h"
#include "common/object_id.h"

class CDDraw;
class CDSound;

constexpr int kChartPathBytes = 260;  // a sound or image path: 259 characters and the NUL
constexpr int kLastMeasureNumber = 999;  // channel lines have three decimal digits of measure
constexpr int kChartRandomValues = 256;  // the #RANDOM values a chart keeps, in file order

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
// The records stay in file order; the pointer table holds them in event order once loaded.
struct BmsEventList {
  BmsEvent* pEvents = nullptr;    // nCount records, then the nCount pointers of ppSorted
  int32_t nCount = 0;             // capacity
  BmsEvent** ppSorted = nullptr;  // nStored pointers into pEvents, in event order once loaded
  int32_t nStored = 0;            // records written, and the index of the next free one

  void Free();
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

// One stop: a channel-09 event whose id has a #STOPxx line. Chart time stands still at its
// position for its length; everything after it comes that much later. Events at its very
// position come before it.
struct BmsStop {
  int32_t nMeasure;
  double dPos;
  double dLength;    // 192nds of a whole note (four beats), from #STOPxx
  double dTime;      // milliseconds: where the stop begins; 0.0 until timed
  double dDuration;  // milliseconds, at the tempo in force at dPos after any change there
};

// One long note: a head and a tail on one lane, both timed. From channels 51-59 and 61-69 (a
// head and the next event on the channel as its tail), or from a key event and the #LNOBJ event
// after it on its lane. A head with no tail has itself as its tail.
struct BmsLongNote {
  BmsEvent head;  // channel 5x/6x (its keysound plays at the head), or 1x/2x (a key event of
                  // the key list, which plays it)
  BmsEvent tail;  // channel 5x/6x; plays nothing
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
  // then unchanged. 0 also when a console control event (a signal that ends the program) comes
  // during the load, which then stops within a file. measureOffset is added to every event's
  // measure (the application passes 0).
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
  // Stops: channel 9, the value the stop's length in whole milliseconds.
  void GetStopPlayList(PlayRecord** ppList, int* pnCount) const;
  // Long notes as two records each, head then tail, in the order of their heads. The head
  // points at the sound to play only for channels 5x/6x; a key event's own record plays it.
  void GetLongNotePlayList(PlayRecord** ppList, int* pnCount) const;

  // Times the events of channels 5x/6x by `timeOf(measure, pos)` and pairs the long notes;
  // false when memory runs out.
  template <typename TimeOf>
  bool FinishLongNotes(TimeOf timeOf) {
    for (BmsEvent* e = pLongEvents; e != pLongEvents + nLongEventsStored; ++e) e->dTime = timeOf(e->nMeasure, e->dPos);
    return PairLongNotes();
  }
  static void FreePlayList(PlayRecord** ppList, int* pnCount);

  // The order of events: by measure + position, then by channel. -1, 0 or 1.
  static int CompareEvents(const BmsEvent* a, const BmsEvent* b);

  // The measure table and the times of the tempo changes, from the stored lengths and tempo
  // events, which hold the chart's time axis. 0, or 1 when the chart has fewer than 3 measures
  // or memory runs out.
  int TimeMeasures();

  // Frees what the chart owns and returns every field but the two devices to its default, as a
  // load starts.
  void Release();

  BmsEventList bgmList;  // channel 01
  BmsMeasureLength* pLengths;
  int32_t nLengths;  // capacity of pLengths
  int32_t nLengthsStored;
  BmsEventList bpmList;  // channels 03 and 08
  BmsEventList bgaList;  // channels 04, 06, 07
  BmsEventList keyList;  // channels 11-19, 21-29, 31-39, 41-49
  BmsEvent* pLongEvents;  // channels 51-59, 61-69, in file order, the sound of the id as target
  int32_t nLongEvents;     // capacity of pLongEvents
  int32_t nLongEventsStored;
  BmsLongNote* pLongNotes;  // once compiled: the long notes in the order of their heads
  int32_t nLongNotes;
  int32_t nLnObj;           // #LNOBJ: the id whose key events end the note before them; 0: none
  BmsStop* pStops;       // channel 09 with a #STOPxx: in file order, in position order once timed
  int32_t nStops;        // capacity of pStops
  int32_t nStopsStored;

  char* pszTitle;  // heap copies; null when the chart has no such line
  char* pszArtist;
  char* pszGenre;
  int32_t nPlayer;
  double dBpm;  // initial tempo
  int32_t nPlayLevel;
  int32_t nRank;
  int32_t nVolWav;
  int32_t nTotal;

  using ChartPath = char[kChartPathBytes];
  IdTable<ChartPath> szWavPath;  // empty: no #WAV line for the id
  IdTable<ChartPath> szBmpPath;
  IdTable<BgaDef> bgaDefs;       // events point at the entries they carry (Define)
  IdTable<double> dBpmTable{kDefaultBpm};
  IdTable<double> dStopTable;  // #STOPxx lengths in 192nds of a whole note; 0.0: none

  // The values that the #RANDOM and #SETRANDOM lines read took, in file order, which chose the
  // branches read; a load with these values fixed reads the same lines.
  int32_t nRandomValues[kChartRandomValues];
  int32_t nRandomCount;

  BmsMeasure* pMeasures;  // nMeasures entries once compiled
  int32_t nMeasures;      // highest measure in use + 2, so the last measure is an empty one
  bool bCompiled;         // measures and events timed, by the load itself or by Compile
  bool bAtDefaults;       // as SetDefaults left it, Load and Compile not begun since: nothing to release

  CDSound* pSound;
  CDDraw* pDraw;

 private:
  void SetDefaults();
  void FreeOwned();
  int BuildMeasureTable();
  void SortStops();
  bool PairLongNotes();
  void TimeBpmChanges();
};
