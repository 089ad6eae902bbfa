// The load's order of work (chart_loader.h). The records, too many for the caches on a large
// chart, are written once and not read again to be timed: Compile has nothing left to do.
#include "chart/loader/chart_loader.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <new>
#include <string>

#include "chart/loader/chart_lines.h"
#include "chart/loader/event_timer.h"
#include "chart/text_helpers.h"
#include "platform/kernel32/console_control.h"
#include "platform/kernel32/kernel32.h"
#include "platform/kernel32/text_encoding.h"
#include "sound/debug_log.h"
#include "sound/sound_device.h"
#include "sound/sound_budget.h"
#include "sound/sound_prefetch.h"
#include "video/image_prefetch.h"
#include "video/screen.h"

namespace {

int LoadFailed(const char* path) {
  DebugLog("CBMS::Load -> LoadError=%s\n", path);
  return 0;
}

}  // namespace

std::uint64_t ChartEventBudgetBytes() {
  return BudgetBytesFromEnvironment("VELMORA_EVENT_BUDGET_MB", kDefaultEventBudgetMiB);
}

ChartLoader::ChartLoader(CBMS& chart, const ChartLoadLimits& limits)
    : chart_(chart),
      limits_(limits),
      bgm_(chart.bgmList),
      bpm_(chart.bpmList),
      bga_(chart.bgaList),
      key_(chart.keyList) {}

// Counts one line and keeps what the storing pass needs of it; false when memory runs out. The
// line lies in the piece, which stays as it is: `copy` takes a header line with a NUL after it
// for the commands, which read zero-terminated text, and the data of a channel line whose
// underscores are removed.
bool ChartLoader::CountLine(const char* line, size_t length, bool underscores, int measureOffset,
                            std::string& copy) {
  ChannelLine channel;
  switch (ClassifyLine(line, length, measureOffset, channel)) {
    case LineKind::kChannel:
      if (!state_.flow.Reading()) return true;
      if (underscores) {
        copy.assign(channel.pszData, channel.nDataLength);
        channel.nDataLength = RemoveUnderscores(&copy[0], copy.size());
        channel.pszData = copy.data();
      }
      return CountChannel(channel.nMeasure, channel.nChannel, channel.pszData,
                          channel.nDataLength) >= 0;
    case LineKind::kHeader: {
      copy.assign(line, length);
      const HeaderKeywordMatch match = FindHeaderKeyword(copy.c_str());
      if (state_.flow.Take(match, copy.c_str()) || !state_.flow.Reading()) return true;
      RunCountingCommand(chart_, state_, match.keyword, copy.c_str(), length);
      return !IsStoringKeyword(match.keyword) || kept_.tempo.AddHeader(copy.c_str(), length);
    }
    case LineKind::kIgnoredChannel: break;
  }
  return true;
}

namespace {

// The UTF-8 byte-order mark that Windows editors put before a chart's first line is no part of
// that line, which would otherwise not begin with '#'.
const char* SkipByteOrderMark(const char* piece, size_t& size) {
  constexpr char kMark[] = "\xEF\xBB\xBF";
  constexpr size_t kMarkBytes = sizeof kMark - 1;
  if (size < kMarkBytes || std::memcmp(piece, kMark, kMarkBytes) != 0) return piece;
  size -= kMarkBytes;
  return piece + kMarkBytes;
}

}  // namespace

// A piece with a byte outside ASCII goes to the encoding detector once its lines are counted;
// the others would tell it nothing. The budget is checked after each piece, so that a chart far
// past it is not read to its end. False when memory runs out, the budget is passed or a console
// control event waits (the program is being told to end).
bool ChartLoader::RunCountingPass(ChartFileReader& file, TextCodePageDetector& encoding,
                                  int measureOffset, const char* path) {
  ChartLineReader lines;
  std::string copy;
  size_t size;
  bool first = true;
  while (const char* piece = file.Next(size)) {
    if (first) piece = SkipByteOrderMark(piece, size);
    first = false;
    lines.Begin(piece, size);
    size_t length;
    while (const char* line = lines.Next(length)) {
      if (!CountLine(line, length, lines.LineHasUnderscores(), measureOffset, copy)) return false;
    }
    if (lines.PieceHasNonAscii()) encoding.Add(piece, size);
    if (!WithinEventBudget(path) || ConsoleCtrlEventWaiting()) return false;
  }
  return !file.Failed();
}

std::uint64_t ChartLoader::EventBytes() const {
  std::uint64_t bytes = 0;
  for (const LoadingList* list : {&bgm_, &bpm_, &bga_, &key_}) {
    bytes += static_cast<std::uint64_t>(list->pList->nCount) * (sizeof(BmsEvent) + sizeof(BmsEvent*));
  }
  return bytes + static_cast<std::uint64_t>(chart_.nLengths) * sizeof(BmsMeasureLength) +
         static_cast<std::uint64_t>(chart_.nLongEvents) * sizeof(BmsEvent) +
         static_cast<std::uint64_t>(chart_.nStops) * sizeof(BmsStop);
}

bool ChartLoader::WithinEventBudget(const char* path) const {
  const std::uint64_t bytes = EventBytes();
  if (bytes <= limits_.eventBytes) return true;
  DebugLog("CBMS::Load %s refused: its events would take more than %llu MiB (VELMORA_EVENT_BUDGET_MB)\n",
           path, static_cast<unsigned long long>(limits_.eventBytes >> 20));
  return false;
}

// The lines that times depend on, which are not timed as they are stored.
void ChartLoader::RunStoringPass() {
  KeptLines::Reader lines(kept_.tempo);
  KeptLine line;
  while (lines.Next(line)) {
    if (line.kind == KeptKind::kHeader) {
      RunStoringCommand(chart_, state_, FindHeaderKeyword(line.pszText).keyword, line.pszText,
                        line.nTextLength);
    } else {
      StoreChannel(line);
    }
  }
}

int ChartLoader::Load(const char* path, int measureOffset) {
  ChartFileReader file(limits_.pieceBytes, limits_.viewedChartBytes);
  if (!file.Open(path)) return LoadFailed(path);
  // Whatever an earlier load left would otherwise be counted again and read as stored.
  chart_.Release();
  chart_.bAtDefaults = false;
  state_.resourceDirectory = GetDirectory(path);
  TextCodePageDetector encoding;
  const bool counted = RunCountingPass(file, encoding, measureOffset, path);
  file.Close();
  if (!counted || !AllocateLists()) {
    chart_.Release();
    return LoadFailed(path);
  }
  KeepRandomValues();
  // Before any file is looked up by a name from the chart: names are read in the chart's
  // encoding.
  SetAnsiCodePageFromText(encoding);
  const int32_t lastMeasure = chart_.nMeasures;
  chart_.nMeasures += 2;
  if (!LoadImages() || !LoadSounds()) {
    chart_.Release();
    return LoadFailed(path);
  }
  RunStoringPass();
  bpm_.CloseGaps(lastMeasure);
  EventTimer timer;
  chart_.bCompiled = chart_.TimeMeasures() == 0 && timer.Prepare(chart_);
  for (ChannelKind kind : {ChannelKind::kBgm, ChannelKind::kImage, ChannelKind::kKey}) {
    StoreLines(kind, kept_.LinesOf(kind), chart_.bCompiled ? &timer : nullptr);
  }
  FinishRecords();
  for (LoadingList* list : {&bgm_, &bga_, &key_}) list->CloseGaps(lastMeasure);
  if (chart_.bCompiled) {
    chart_.bCompiled = chart_.FinishLongNotes([&timer](int32_t m, double pos) { return timer.TimeOf(m, pos); });
  }
  return chart_.nMeasures;
}

// The values that chose the branches read, for the log and for a load that is to read the same
// lines again.
void ChartLoader::KeepRandomValues() {
  const ChartControlFlow& flow = state_.flow;
  chart_.nRandomCount = flow.ValueCount();
  std::copy(flow.Values(), flow.Values() + flow.ValueCount(), chart_.nRandomValues);
  if (flow.ValueCount() == 0) return;
  std::string text;
  for (int i = 0; i < flow.ValueCount(); ++i) text += (i > 0 ? "," : "") + std::to_string(flow.Values()[i]);
  DebugLog("CBMS::Load -> Random=%s\n", text.c_str());
}

bool ChartLoader::AllocateLists() {
  const int32_t lastMeasure = chart_.nMeasures;
  int32_t largest = 0;
  for (LoadingList* list : {&bgm_, &bpm_, &bga_, &key_}) {
    if (list->pList->nCount > 0 && !list->Allocate(lastMeasure)) return false;
    largest = std::max(largest, list->LargestMeasure(lastMeasure));
  }
  if (!sorter_.Reserve(largest)) return false;
  if (chart_.nLengths > 0) {
    chart_.pLengths = new (std::nothrow) BmsMeasureLength[chart_.nLengths];
    if (chart_.pLengths == nullptr) return false;
  }
  if (chart_.nLongEvents > 0) {
    chart_.pLongEvents = new (std::nothrow) BmsEvent[chart_.nLongEvents];
    if (chart_.pLongEvents == nullptr) return false;
  }
  if (chart_.nStops > 0) {
    chart_.pStops = new (std::nothrow) BmsStop[chart_.nStops];
    if (chart_.pStops == nullptr) return false;
  }
  return true;
}

// The image files are read and decoded on other processors while the slots are filled here, in
// id order; a file that several ids name, or that the chart loaded before kept, is decoded once.
// Movies are opened here, within the same budget.
bool ChartLoader::LoadImages() {
  CDDraw* draw = chart_.pDraw;
  if (draw == nullptr) return true;
  const auto& paths = chart_.szBmpPath;
  ImagePrefetch prefetch(&draw->decodedImages);
  for (int id = 0; id < kObjectIdCount; ++id) {
    if (paths[id][0] != '\0' && !IsMovieFileName(paths[id])) prefetch.Add(id, paths[id]);
  }
  prefetch.Start();
  for (int id = 0; id < kObjectIdCount; ++id) {
    if (paths[id][0] == '\0') continue;
    if (ConsoleCtrlEventWaiting()) return false;
    if (IsMovieFileName(paths[id])) draw->PlaceMovie(paths[id], id, prefetch.TakeMovie(paths[id]));
    else draw->PlaceImage(paths[id], id, prefetch.Take(id, paths[id]));
  }
  return true;
}

// A sound slot keeps its CDSBuffer even when the file did not load. The files are decoded
// ahead on other processors while the slots are loaded here, in id order; a file that several
// ids name, or that the chart loaded before kept, is decoded once.
bool ChartLoader::LoadSounds() {
  CDSound* sound = chart_.pSound;
  if (sound == nullptr) return true;
  const auto& paths = chart_.szWavPath;
  SoundPrefetch prefetch(&sound->decodedSounds);
  for (int id = 0; id < kObjectIdCount; ++id) {
    if (paths[id][0] != '\0') prefetch.Add(id, paths[id]);
  }
  prefetch.Start();
  for (int id = 0; id < kObjectIdCount; ++id) {
    if (paths[id][0] == '\0') continue;
    if (ConsoleCtrlEventWaiting()) return false;
    CDSBuffer*& slot = sound->pBuffer[id];
    if (slot != nullptr) {
      slot->Term();
      delete slot;
    }
    slot = new (std::nothrow) CDSBuffer(sound->pDS);
    if (slot == nullptr) continue;
    slot->SetFileName(paths[id]);
    prefetch.Load(*slot, id);
  }
  return true;
}
