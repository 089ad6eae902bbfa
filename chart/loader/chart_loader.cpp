// CBMS::Load: a counting pass that reads the chart file piece by piece, decides its encoding
// (which becomes the process's ANSI code page), takes the resource definitions, sizes the event
// lists and keeps what the storing pass needs of the lines; the chart's images and sounds
// loaded into the device slots; then a storing pass over the kept lines that takes the header
// values and stores the events, each measure sorted as soon as it is stored. The lines that
// times depend on are stored first; the measures and tempo changes are then timed, and the
// other lines are stored list by list, every event timed as it is stored, so that Compile has
// nothing left to do and the records, too many for the caches on a large chart, are written
// once and not read again to be timed.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <new>
#include <string>

#include "chart/channels.h"
#include "chart/chart.h"
#include "chart/loader/chart_file_reader.h"
#include "chart/loader/chart_lines.h"
#include "chart/loader/event_sort.h"
#include "chart/loader/event_timer.h"
#include "chart/loader/header_commands.h"
#include "chart/loader/kept_lines.h"
#include "chart/loader/pair_positions.h"
#include "chart/loader/record_writes.h"
#include "chart/text_helpers.h"
#include "platform/kernel32/kernel32.h"
#include "platform/kernel32/text_encoding.h"
#include "sound/debug_log.h"
#include "sound/sound_device.h"
#include "sound/sound_prefetch.h"
#include "video/screen.h"

namespace {

int LoadFailed(const char* path) {
  DebugLog("CBMS::Load -> LoadError=%s\n", path);
  return 0;
}

// Counts one line and keeps what the storing pass needs of it; false when memory runs out. The
// line lies in the piece, which stays as it is: `copy` takes a header line with a NUL after it
// for the commands, which read zero-terminated text, and the data of a channel line whose
// underscores are removed.
bool CountLine(CBMS& chart, ChartLoadState& state, KeptChart& kept, const char* line,
               size_t length, bool underscores, int measureOffset, std::string& copy) {
  ChannelLine channel;
  switch (ClassifyLine(line, length, measureOffset, channel)) {
    case LineKind::kChannel:
      if (underscores) {
        copy.assign(channel.pszData, channel.nDataLength);
        channel.nDataLength = RemoveUnderscores(&copy[0], copy.size());
        channel.pszData = copy.data();
      }
      return chart.CountChannel(channel.nMeasure, channel.nChannel, channel.pszData,
                                channel.nDataLength, kept) >= 0;
    case LineKind::kHeader:
      copy.assign(line, length);
      RunCountingCommand(chart, state, copy.c_str(), length);
      return !IsStoringCommand(copy.c_str()) || kept.tempo.AddHeader(copy.c_str(), length);
    case LineKind::kIgnoredChannel: break;
  }
  return true;
}

// A piece with a byte outside ASCII goes to the encoding detector once its lines are counted;
// the others would tell it nothing. False when memory runs out.
bool RunCountingPass(CBMS& chart, ChartFileReader& file, ChartLoadState& state, KeptChart& kept,
                     TextCodePageDetector& encoding, int measureOffset) {
  ChartLineReader lines;
  std::string copy;
  size_t size;
  while (const char* piece = file.Next(size)) {
    lines.Begin(piece, size);
    size_t length;
    while (const char* line = lines.Next(length)) {
      if (!CountLine(chart, state, kept, line, length, lines.LineHasUnderscores(), measureOffset,
                     copy)) {
        return false;
      }
    }
    if (lines.PieceHasNonAscii()) encoding.Add(piece, size);
  }
  return !file.Failed();
}

// The lines that times depend on, which are not timed as they are stored.
void RunStoringPass(CBMS& chart, ChartLoadState& state, const KeptLines& kept,
                    MeasureSorter& sorter, PairPositions& positions) {
  KeptLines::Reader lines(kept);
  KeptLine line;
  while (lines.Next(line)) {
    if (line.kind == KeptKind::kHeader) {
      RunStoringCommand(chart, state, line.pszText, line.nTextLength);
    } else {
      chart.StoreChannel(line, sorter, positions);
    }
  }
}

}  // namespace

int CBMS::Load(const char* path, int measureOffset) {
  ChartFileReader file;
  if (!file.Open(path)) return LoadFailed(path);
  // Whatever an earlier load left would otherwise be counted again and read as stored.
  Release();
  ChartLoadState state{GetDirectory(path)};
  KeptChart kept;
  TextCodePageDetector encoding;
  const bool counted = RunCountingPass(*this, file, state, kept, encoding, measureOffset);
  file.Close();
  MeasureSorter sorter;
  if (!counted || !AllocateLists(sorter)) {
    Release();
    return LoadFailed(path);
  }
  // Before any file is looked up by a name from the chart: names are read in the chart's
  // encoding.
  SetAnsiCodePageFromText(encoding);
  const int32_t lastMeasure = nMeasures;
  nMeasures += 2;
  LoadImages();
  LoadSounds();
  PairPositions positions;
  RunStoringPass(*this, state, kept.tempo, sorter, positions);
  bpmList.CloseGaps(lastMeasure);
  EventTimer timer;
  bCompiled = TimeTempo(timer);
  for (ChannelKind kind : {ChannelKind::kBgm, ChannelKind::kImage, ChannelKind::kKey}) {
    StoreLines(kind, kept.LinesOf(kind), sorter, positions, bCompiled ? &timer : nullptr);
  }
  FinishRecords();
  for (BmsEventList* list : {&bgmList, &bgaList, &keyList}) list->CloseGaps(lastMeasure);
  return nMeasures;
}

// Also the sorter's room for the largest measure of any list.
bool CBMS::AllocateLists(MeasureSorter& sorter) {
  int32_t largest = 0;
  for (BmsEventList* list : {&bgmList, &bpmList, &bgaList, &keyList}) {
    if (list->nCount > 0 && !list->Allocate(nMeasures)) return false;
    largest = std::max(largest, list->LargestMeasure(nMeasures));
  }
  if (!sorter.Reserve(largest)) return false;
  if (nLengths > 0) {
    pLengths = new (std::nothrow) BmsMeasureLength[nLengths];
    if (pLengths == nullptr) return false;
  }
  return true;
}

void CBMS::LoadImages() {
  if (pDraw == nullptr) return;
  for (int id = 0; id < kObjectIdCount; ++id) {
    if (szBmpPath[id][0] != '\0') pDraw->LoadBmp(szBmpPath[id], id);
  }
}

// A sound slot keeps its CDSBuffer even when the file did not load. The files are decoded
// ahead on other processors while the slots are loaded here, in id order.
void CBMS::LoadSounds() {
  if (pSound == nullptr) return;
  SoundPrefetch prefetch;
  for (int id = 0; id < kObjectIdCount; ++id) {
    if (szWavPath[id][0] != '\0') prefetch.Add(id, szWavPath[id]);
  }
  prefetch.Start();
  for (int id = 0; id < kObjectIdCount; ++id) {
    if (szWavPath[id][0] == '\0') continue;
    CDSBuffer*& slot = pSound->pBuffer[id];
    if (slot != nullptr) {
      slot->Term();
      delete slot;
    }
    slot = new (std::nothrow) CDSBuffer(pSound->pDS);
    if (slot == nullptr) continue;
    slot->SetFileName(szWavPath[id]);
    prefetch.Load(*slot, id);
  }
}
