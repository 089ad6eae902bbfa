// CBMS::Load: the chart file read whole, its encoding made the process's ANSI code page, a
// counting pass that takes the resource definitions and sizes the event lists, the chart's
// images and sounds loaded into the device slots, then a storing pass that takes the header
// values and stores the events.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <initializer_list>
#include <limits>
#include <memory>
#include <new>
#include <string>

#include "chart/chart.h"
#include "chart/chart_lines.h"
#include "chart/header_commands.h"
#include "chart/text_helpers.h"
#include "platform/kernel32/file_names.h"
#include "platform/kernel32/kernel32.h"
#include "sound/debug_log.h"
#include "sound/sound_device.h"
#include "sound/sound_prefetch.h"
#include "video/screen.h"

namespace {

// Event counts are int32 and every event takes two bytes, so any chart up to this size fits.
constexpr std::uintmax_t kMaxChartBytes = std::numeric_limits<int32_t>::max() - 1;

// The whole chart file with a NUL after it.
struct ChartText {
  std::unique_ptr<char[]> bytes;
  size_t size = 0;
};

// The file's size, asked before it is read so that no more is allocated than the file holds;
// false for anything but a regular file.
bool FindChartSize(const char* path, size_t& size) {
  std::string resolved;
  if (!ResolveFileName(path, resolved)) return false;
  std::error_code error;
  if (!std::filesystem::is_regular_file(resolved, error)) return false;
  const std::uintmax_t bytes = std::filesystem::file_size(resolved, error);
  if (error || bytes > kMaxChartBytes) return false;
  size = static_cast<size_t>(bytes);
  return true;
}

bool ReadChartText(const char* path, ChartText& text) {
  size_t size;
  if (!FindChartSize(path, size)) return false;
  std::FILE* file = OpenFileForReading(path, "rb");
  if (file == nullptr) return false;
  text.bytes.reset(new (std::nothrow) char[size + 1]);
  if (text.bytes != nullptr) {
    // A file that shrank since its size was taken is read as far as it goes.
    text.size = std::fread(text.bytes.get(), 1, size, file);
    text.bytes[text.size] = '\0';
  }
  std::fclose(file);
  return text.bytes != nullptr;
}

int LoadFailed(const char* path) {
  DebugLog("CBMS::Load -> LoadError=%s\n", path);
  return 0;
}

// A line of the text that the storing pass goes back to: where it starts and how long it is
// once counted. A chart is below 2 GiB. Kept in a deque, like the masks.
struct LineSpan {
  uint32_t start;
  uint32_t length;
};
using LineSpans = std::deque<LineSpan>;

// Counts one line; false when the storing pass has nothing to do with it: a channel line that
// is ignored, or that counted no events (see CBMS::CountChannel). The underscores of a channel
// line's data are removed first, which shortens the line.
bool CountLine(CBMS& chart, ChartLoadState& state, EventMasks& masks, char* line, size_t& length,
               int measureOffset) {
  ChannelLine channel;
  switch (ClassifyLine(line, length, measureOffset, channel)) {
    case LineKind::kChannel:
      channel.nDataLength = RemoveUnderscores(channel.pszData, channel.nDataLength);
      length = 7 + channel.nDataLength;
      return chart.CountChannel(channel.nMeasure, channel.nChannel, channel.pszData,
                                channel.nDataLength, masks) > 0;
    case LineKind::kHeader: RunCountingCommand(chart, state, line, length); return true;
    case LineKind::kIgnoredChannel: break;
  }
  return false;
}

// The counting pass finds the lines and ends each in place.
void RunCountingPass(CBMS& chart, ChartText& text, ChartLoadState& state, EventMasks& masks,
                     int measureOffset, LineSpans& spans) {
  ChartLineReader lines(text.bytes.get(), text.size);
  size_t length;
  while (char* line = lines.Next(length)) {
    if (CountLine(chart, state, masks, line, length, measureOffset)) {
      spans.push_back({static_cast<uint32_t>(line - text.bytes.get()), static_cast<uint32_t>(length)});
    }
  }
}

void RunStoringPass(CBMS& chart, ChartText& text, ChartLoadState& state, EventMasks& masks,
                    int measureOffset, const LineSpans& spans) {
  for (const LineSpan& span : spans) {
    char* line = text.bytes.get() + span.start;
    ChannelLine channel;
    switch (ClassifyLine(line, span.length, measureOffset, channel)) {
      case LineKind::kChannel:
        chart.StoreChannel(channel.nMeasure, channel.nChannel, channel.pszData,
                           channel.nDataLength, masks);
        break;
      case LineKind::kHeader: RunStoringCommand(chart, state, line, span.length); break;
      case LineKind::kIgnoredChannel: break;
    }
  }
}

}  // namespace

int CBMS::Load(const char* path, int measureOffset) {
  ChartText text;
  if (!ReadChartText(path, text)) return LoadFailed(path);
  // Before any file is looked up by a name from the chart: names are read in the chart's
  // encoding.
  SetAnsiCodePageFromText(text.bytes.get(), text.size);
  // Whatever an earlier load left would otherwise be counted again and read as stored.
  Release();
  ChartLoadState state{GetDirectory(path)};
  LineSpans lines;
  EventMasks masks;
  RunCountingPass(*this, text, state, masks, measureOffset, lines);
  if (!AllocateLists()) {
    Release();
    return LoadFailed(path);
  }
  const int32_t lastMeasure = nMeasures;
  nMeasures += 2;
  LoadImages();
  LoadSounds();
  RunStoringPass(*this, text, state, masks, measureOffset, lines);
  for (BmsEventList* list : {&bgmList, &bpmList, &bgaList, &keyList}) list->CloseGaps(lastMeasure);
  return nMeasures;
}

bool CBMS::AllocateLists() {
  for (BmsEventList* list : {&bgmList, &bpmList, &bgaList, &keyList}) {
    if (list->nCount > 0 && !list->Allocate(nMeasures)) return false;
  }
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
