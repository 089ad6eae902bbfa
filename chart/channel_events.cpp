// One channel line, counted (first pass) or stored as events (second pass). Both passes test
// each pair with IsNonZeroId, so a list never receives more events than the counting pass made
// room for.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "chart/channels.h"
#include "chart/chart.h"
#include "chart/text_helpers.h"
#include "chart/timing.h"
#include "sound/sound_device.h"
#include "video/screen.h"

namespace {

// Pair i of a line's data starts at data + 2i; an odd last character is no pair.
size_t PairCount(const char* data) { return std::strlen(data) / 2; }

int CountEvents(const char* data) {
  const size_t pairs = PairCount(data);
  int count = 0;
  for (size_t i = 0; i < pairs; ++i) count += IsNonZeroId(data + 2 * i);
  return count;
}

constexpr size_t kPairsPerMask = 64;

// Bit k set when pair k of the `count` (at most 64) pairs at `pairs` holds an event. Events
// are few among the pairs of a line and lie anywhere, so a branch on each pair would guess
// wrong at most of them; the mask is built without branching, and a walk over its set bits
// takes a turn per event.
uint64_t EventMask(const char* pairs, size_t count) {
  uint64_t mask = 0;
  for (size_t k = count; k-- > 0;) mask = (mask << 1) | uint64_t{IsNonZeroId(pairs + 2 * k)};
  return mask;
}

// Calls visit(i) for every pair i of the `pairs` pairs of the data that holds an event, in
// order.
template <typename Visit>
void ForEachEvent(const char* data, size_t pairs, Visit visit) {
  for (size_t first = 0; first < pairs; first += kPairsPerMask) {
    uint64_t mask = EventMask(data + 2 * first, std::min(kPairsPerMask, pairs - first));
    for (; mask != 0; mask &= mask - 1) visit(first + static_cast<size_t>(__builtin_ctzll(mask)));
  }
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
  const size_t pairs = PairCount(pszData);
  ForEachEvent(pszData, pairs, [&](size_t i) {
    BmsEvent* event = list.NextFree();
    if (event == nullptr) return;
    event->nMeasure = nMeasure;
    event->dPos = static_cast<double>(i) / static_cast<double>(pairs);
    event->nChannel = nChannel;
    event->dTime = 0.0;
    if (ResolveEvent(kind, pszData + 2 * i, *event)) ++list.nStored;
  });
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
