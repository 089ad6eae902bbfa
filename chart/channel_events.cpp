// One channel line, counted (first pass) or stored as events (second pass). The counting pass
// finds which pairs hold events (event_pairs.h) and keeps them, with the characters of those
// pairs, for the storing pass, so a list receives exactly the events that the counting pass made
// room for.
#include <algorithm>
#include <cstdint>

#include "chart/channels.h"
#include "chart/chart.h"
#include "chart/event_pairs.h"
#include "chart/event_sort.h"
#include "chart/event_timer.h"
#include "chart/kept_lines.h"
#include "chart/pair_positions.h"
#include "chart/record_writes.h"
#include "chart/text_helpers.h"
#include "chart/timing.h"
#include "sound/sound_device.h"
#include "video/screen.h"

namespace {

// Pair i of a line's data starts at data + 2i; an odd last character is no pair.
size_t PairCount(size_t dataLength) { return dataLength / 2; }

size_t RunLength(size_t pairs, size_t first) { return std::min(kPairsPerMask, pairs - first); }

// The events among the `pairs` pairs of the data.
int CountEvents(const char* data, size_t pairs) {
  int count = 0;
  for (size_t first = 0; first < pairs; first += kPairsPerMask) {
    count += __builtin_popcountll(EventMask(data + 2 * first, RunLength(pairs, first)));
  }
  return count;
}

static_assert(kPairsPerRun == kPairsPerMask, "a kept mask is a run's");

// Writes the masks of the `pairs` pairs of the data into the room, and the characters of each
// event while its run is at hand; the events.
int KeepEvents(const char* data, size_t pairs, const KeptLines::EventRoom& room) {
  return static_cast<int>(KeepLine(data, pairs, room.masks, room.pairs));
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

// A line whose events are not stored, because its channel is not taken or it has none, is not
// kept.
int CBMS::CountChannel(int nMeasure, int nChannel, const char* pszData, size_t nDataLength,
                       KeptChart& chart) {
  const ChannelKind kind = ChannelKindOf(nChannel);
  const bool timed =
      kind == ChannelKind::kBgm || kind == ChannelKind::kImage || kind == ChannelKind::kKey;
  KeptLines& kept = timed ? chart.events : chart.tempo;
  BmsEventList* list = ListOfKind(kind);
  const size_t pairs = PairCount(nDataLength);
  int count = 1;
  KeptLines::EventRoom room;
  if (kind == ChannelKind::kLength) {
    if (!kept.AddLength(nMeasure, pszData, nDataLength)) return -1;
    ++nLengths;
  } else if (list == nullptr) {
    count = CountEvents(pszData, pairs);
  } else if (kept.StartEvents(nMeasure, nChannel, pairs, room)) {
    count = KeepEvents(pszData, pairs, room);
    kept.FinishEvents(count);
    list->nCount += count;
    list->nMeasureNext[nMeasure] += count;
    if (count > 0) {
      ++list->nMeasureLines[nMeasure];
      list->nMeasureGrid[nMeasure] = JoinGrid(list->nMeasureGrid[nMeasure], pairs);
    }
  } else {
    return -1;
  }
  if (count > 0 && nMeasure > nMeasures) nMeasures = nMeasure;
  return count;
}

void CBMS::StoreChannel(const KeptLine& line, MeasureSorter& sorter, PairPositions& positions,
                        const EventTimer* timer) {
  if (line.kind == KeptKind::kLength) {
    StoreLength(line.nMeasure, line.pszText);
  } else {
    StoreEvents(ChannelKindOf(line.nChannel), line, sorter, positions.For(line.nPairs), timer);
  }
}

namespace {

// A kept pair has two characters, neither of them a NUL.
int IdOfPair(const char* pair) { return IdValueOf(pair[0]) * kObjectIdRadix + IdValueOf(pair[1]); }

// Pair i of n lies at position i / n, looked up in `positions` when there is a table for n, and
// i * (grid / n) steps into its measure's grid, which n divides. The line's measure's share of
// the pointer table is filled from where its last line left it with sort entries of the records
// written; the counting pass made room there for every event the line keeps. `resolve` fills in
// what an event acts on, and says whether it is stored at all; it is chosen once per line rather
// than per event. Each event is timed by `clock` as it is written, a line's events in the
// order of their positions.
template <bool kStream, typename Resolve>
void StoreLineEvents(BmsEventList& list, const KeptLine& line, const double* positions,
                     EventTimer::MeasureClock clock, Resolve resolve) {
  // The entries are written as bytes, which could be the line's or the list's own: their fields
  // are read first.
  const int m = line.nMeasure;
  const int channel = line.nChannel;
  const size_t pairCount = line.nPairs;
  const uint64_t* const masks = line.pMasks;
  const double pairs = static_cast<double>(pairCount);
  const int32_t grid = list.nMeasureGrid[m];
  // The line joined the grid, which n then divides; both fit 32 bits, whose division is faster.
  const uint32_t stepsPerPair =
      grid > 0 ? static_cast<uint32_t>(grid) / static_cast<uint32_t>(pairCount) : 0;
  BmsEvent* const records = list.pEvents;
  BmsEvent** const table = list.ppSorted;
  const int32_t first = list.nMeasureNext[m];
  int32_t slot = first;
  int32_t record = list.nStored;
  const char* pair = line.pPairs;
  for (size_t run = 0; run < pairCount; run += kPairsPerMask) {
    for (uint64_t mask = masks[run / kPairsPerMask]; mask != 0; mask &= mask - 1, pair += 2) {
      const size_t i = run + static_cast<size_t>(__builtin_ctzll(mask));
      const double pos = positions != nullptr ? positions[i] : static_cast<double>(i) / pairs;
      BmsEvent event{m, channel, pos, clock.TimeOf(pos), {nullptr}};
      if (!resolve(pair, event)) continue;
      WriteRecord(records + record, event, kStream);
      const uint32_t step = static_cast<uint32_t>(i) * stepsPerPair;
      PutSortEntry(table + slot++, step, event.nChannel, record++);
    }
  }
  list.nMeasureNext[m] = slot;
  list.nStored = record;
}

// The line's events, written past the caches when its list's records are (StreamsRecords).
template <typename Resolve>
void StoreLine(BmsEventList& list, const KeptLine& line, const double* positions,
               const EventTimer* timer, Resolve resolve) {
  const EventTimer::MeasureClock clock = timer != nullptr
                                             ? EventTimer::MeasureClock(*timer, line.nMeasure)
                                             : EventTimer::MeasureClock::Untimed();
  if (StreamsRecords(list)) {
    StoreLineEvents<true>(list, line, positions, clock, resolve);
  } else {
    StoreLineEvents<false>(list, line, positions, clock, resolve);
  }
}

}  // namespace

// Tempo events whose BPM is unusable (see IsUsableBpm) are not stored. Once the measure's last
// line is in, its share is put in order while its slots are still in the caches.
void CBMS::StoreEvents(ChannelKind kind, const KeptLine& line, MeasureSorter& sorter,
                       const double* positions, const EventTimer* timer) {
  BmsEventList& list = *ListOfKind(kind);
  switch (kind) {
    case ChannelKind::kBpmInPair:
      StoreLine(list, line, positions, timer, [](const char* pair, BmsEvent& e) {
        e.dBpmValue = ReadHexPair(pair);
        return IsUsableBpm(e.dBpmValue);
      });
      break;
    case ChannelKind::kBpmFromTable:
      StoreLine(list, line, positions, timer, [this](const char* pair, BmsEvent& e) {
        e.dBpmValue = dBpmTable[IdOfPair(pair)];
        return IsUsableBpm(e.dBpmValue);
      });
      break;
    case ChannelKind::kImage:
      StoreLine(list, line, positions, timer, [this](const char* pair, BmsEvent& e) {
        ResolveImage(IdOfPair(pair), e);
        return true;
      });
      break;
    default: {
      CDSBuffer* const* sounds = pSound != nullptr ? pSound->pBuffer : nullptr;
      StoreLine(list, line, positions, timer, [sounds](const char* pair, BmsEvent& e) {
        e.pTarget = sounds != nullptr ? sounds[IdOfPair(pair)] : nullptr;
        return true;
      });
    }
  }
  const int m = line.nMeasure;
  if (--list.nMeasureLines[m] == 0) {
    const int32_t first = list.nMeasureStart[m];
    // The background list holds channel 01 alone.
    sorter.Sort(list.ppSorted + first, list.nMeasureNext[m] - first, list.pEvents, m,
                kind == ChannelKind::kBgm, list.nMeasureGrid[m]);
  }
}

void CBMS::StoreLength(int nMeasure, const char* pszData) {
  const double length = ReadNumber(pszData);
  if (!IsUsableMeasureLength(length) || nLengthsStored >= nLengths) return;
  pLengths[nLengthsStored++] = BmsMeasureLength{nMeasure, length};
}

// An image with no cut of its own (#BGA with source 00, or no #BGA) is shown whole; otherwise,
// or when no image was loaded for the id, the event carries the id's cut.
void CBMS::ResolveImage(int id, BmsEvent& event) {
  event.pTarget = bgaDefs[id].nBmp == 0 ? ImageOf(id) : nullptr;
  if (event.pTarget == nullptr) {
    event.pTarget = &bgaDefs[id];
    event.nChannel += kBgaDefChannel;
  }
}

void* CBMS::ImageOf(int id) const { return pDraw == nullptr ? nullptr : pDraw->pImage[id]; }
