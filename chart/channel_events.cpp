// One channel line, counted (first pass) or stored as events (second pass). Both passes ask
// the same question of every pair, whether its id is above 0, so a list never receives more
// events than the counting pass made room for.
#include <cstring>

#include "chart/channels.h"
#include "chart/chart.h"
#include "chart/text_helpers.h"
#include "chart/timing.h"
#include "sound/sound_device.h"
#include "video/screen.h"

namespace {

bool PairHoldsEvent(const char* pair) { return ParseBase36Id(pair) > 0; }

int CountEvents(const char* data) {
  const size_t pairs = std::strlen(data) / 2;
  int count = 0;
  for (size_t i = 0; i < pairs; ++i) count += PairHoldsEvent(data + 2 * i) ? 1 : 0;
  return count;
}

}  // namespace

BmsEventList* CBMS::ListOfKind(ChannelKind kind) {
  switch (kind) {
    case ChannelKind::kBgm: return &bgmList;
    case ChannelKind::kBpmInPair:
    case ChannelKind::kBpmFromTable: return &bpmList;
    case ChannelKind::kImage: return &bgaList;
    case ChannelKind::kKey: return &keyList;
    case ChannelKind::kLength:
    case ChannelKind::kNone: break;
  }
  return nullptr;
}

int CBMS::CountChannel(int nMeasure, int nChannel, const char* pszData) {
  const ChannelKind kind = ChannelKindOf(nChannel);
  int count = 1;
  if (kind == ChannelKind::kLength) {
    ++nLengths;
  } else {
    count = CountEvents(pszData);
    if (BmsEventList* list = ListOfKind(kind)) list->nCount += count;
  }
  if (count > 0 && nMeasure > nMeasures) nMeasures = nMeasure;
  return count;
}

int CBMS::StoreChannel(int nMeasure, int nChannel, const char* pszData) {
  const ChannelKind kind = ChannelKindOf(nChannel);
  if (kind == ChannelKind::kNone) return 1;
  if (kind == ChannelKind::kLength) {
    StoreLength(nMeasure, pszData);
    return 0;
  }
  StoreEvents(kind, nMeasure, nChannel, pszData);
  return 0;
}

// Pair i of n lies at position i / n.
void CBMS::StoreEvents(ChannelKind kind, int nMeasure, int nChannel, const char* pszData) {
  BmsEventList& list = *ListOfKind(kind);
  const size_t pairs = std::strlen(pszData) / 2;
  for (size_t i = 0; i < pairs; ++i) {
    const char* pair = pszData + 2 * i;
    if (!PairHoldsEvent(pair)) continue;
    BmsEvent* event = list.NextFree();
    if (event == nullptr) break;
    event->nMeasure = nMeasure;
    event->dPos = static_cast<double>(i) / static_cast<double>(pairs);
    event->nChannel = nChannel;
    event->dTime = 0.0;
    if (ResolveEvent(kind, pair, *event)) ++list.nStored;
  }
}

void CBMS::StoreLength(int nMeasure, const char* pszData) {
  const double length = ReadNumber(pszData);
  if (!IsUsableMeasureLength(length) || nLengthsStored >= nLengths) return;
  pLengths[nLengthsStored++] = BmsMeasureLength{nMeasure, length};
}

// Fills in what the event acts on. False when the event must not be stored: a tempo event
// whose BPM is unusable (see IsUsableBpm).
bool CBMS::ResolveEvent(ChannelKind kind, const char* pair, BmsEvent& event) {
  const int id = ParseBase36Id(pair);
  switch (kind) {
    case ChannelKind::kBpmInPair:
      event.dBpmValue = ReadHexPair(pair);
      return IsUsableBpm(event.dBpmValue);
    case ChannelKind::kBpmFromTable:
      event.dBpmValue = dBpmTable[id];
      return IsUsableBpm(event.dBpmValue);
    case ChannelKind::kImage:
      // An image with no cut of its own (#BGA with source 00, or no #BGA) is shown whole.
      event.pTarget = bgaDefs[id].nBmp == 0 ? ImageOf(id) : nullptr;
      if (event.pTarget == nullptr) {
        event.pTarget = &bgaDefs[id];
        event.nChannel += kBgaDefChannel;
      }
      return true;
    default: event.pTarget = SoundOf(id); return true;
  }
}

void* CBMS::SoundOf(int id) const { return pSound == nullptr ? nullptr : pSound->pBuffer[id]; }

void* CBMS::ImageOf(int id) const { return pDraw == nullptr ? nullptr : pDraw->pImage[id]; }
