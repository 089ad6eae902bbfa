// One channel line, counted (first pass) or stored as events (second pass). The counting pass
// finds which pairs hold events (event_pairs.h) and keeps them, with the characters of those
// pairs, for the storing pass, so a list receives exactly the events that the counting pass made
// room for.
#include <cstdint>

#include "chart/loader/chart_loader.h"
#include "chart/loader/event_pairs.h"
#include "chart/loader/event_timer.h"
#include "chart/text_helpers.h"
#include "chart/timing.h"
#include "sound/sound_device.h"
#include "video/screen.h"

namespace {

// Pair i of a line's data starts at data + 2i; an odd last character is no pair.
size_t PairCount(size_t dataLength) { return dataLength / 2; }

// Writes the masks of the `pairs` pairs of the data into the room, and the characters of each
// event while its run is at hand; the events.
int KeepEvents(const char* data, size_t pairs, const KeptLines::EventRoom& room) {
  return static_cast<int>(KeepLine(data, pairs, room.masks, room.pairs));
}

}  // namespace

LoadingList* ChartLoader::ListOfKind(ChannelKind kind) {
  switch (kind) {
    case ChannelKind::kBgm: return &bgm_;
    case ChannelKind::kBpmInPair:
    case ChannelKind::kBpmFromTable: return &bpm_;
    case ChannelKind::kImage: return &bga_;
    case ChannelKind::kKey: return &key_;
    case ChannelKind::kLength:
    case ChannelKind::kStop:
    case ChannelKind::kLongNote:
    case ChannelKind::kNone: break;
  }
  return nullptr;
}

// A line whose events are not stored, because its channel is not taken or it has none, is not
// kept.
int ChartLoader::CountChannel(int nMeasure, int nChannel, const char* pszData,
                              size_t nDataLength) {
  const ChannelKind kind = ChannelKindOf(nChannel);
  KeptLines& kept = kept_.LinesOf(kind);
  LoadingList* list = ListOfKind(kind);
  const size_t pairs = PairCount(nDataLength);
  int count = 1;
  KeptLines::EventRoom room;
  if (kind == ChannelKind::kLength) {
    if (!kept.AddLength(nMeasure, pszData, nDataLength)) return -1;
    ++chart_.nLengths;
  } else if (kind == ChannelKind::kStop || kind == ChannelKind::kLongNote) {
    count = static_cast<int>(CountLineEvents(pszData, pairs));
    if (count > 0 && !kept.AddPairs(nMeasure, nChannel, pszData, nDataLength)) return -1;
    (kind == ChannelKind::kStop ? chart_.nStops : chart_.nLongEvents) += count;
  } else if (list == nullptr) {
    count = static_cast<int>(CountLineEvents(pszData, pairs));
  } else if (kept.StartEvents(nMeasure, nChannel, pairs, room)) {
    count = KeepEvents(pszData, pairs, room);
    kept.FinishEvents(count);
    list->pList->nCount += count;
    list->Reach(nMeasure);
    LoadingList::Measure& measure = list->measures[nMeasure];
    measure.nNext += count;
    if (count > 0) {
      ++measure.nLines;
      measure.nGrid = JoinGrid(measure.nGrid, pairs);
    }
  } else {
    return -1;
  }
  if (count > 0 && nMeasure > chart_.nMeasures) chart_.nMeasures = nMeasure;
  return count;
}

void ChartLoader::StoreChannel(const KeptLine& line) {
  if (line.kind == KeptKind::kLength) {
    StoreLength(line.nMeasure, line.pszText);
  } else if (line.kind == KeptKind::kPairs) {
    if (ChannelKindOf(line.nChannel) == ChannelKind::kStop) {
      StoreStops(line);
    } else {
      StoreLongEvents(line);
    }
  } else {
    StoreEvents(ChannelKindOf(line.nChannel), line);
  }
}

namespace {

// A kept pair has two characters, neither of them a NUL.
int IdOfPair(const char* pair) { return IdValueOf(pair[0]) * kObjectIdRadix + IdValueOf(pair[1]); }

// Pair i of n lies at position i / n, looked up in a table for n where there is one, else
// divided out.
struct LookedUpPositions {
  const double* table;
  double operator()(size_t i) const { return table[i]; }
};
struct DividedPositions {
  double pairs;
  double operator()(size_t i) const { return static_cast<double>(i) / pairs; }
};

// Pair i of the line lies at positionOf(i) and i * stepsPerPair steps into its measure's grid.
// The line's measure's share of the pointer table is filled from where its last line left it
// with sort entries of the records written; the counting pass made room there for every event
// the line keeps. `resolve` fills in what an event acts on, and says whether it is stored at
// all; it is chosen once per list rather than per event. Each event is timed by `clock` as it
// is written, a line's events in the order of their positions.
template <bool kStream, typename PositionOf, typename Resolve>
void StoreLineEvents(LoadingList& loading, const KeptLine& line, PositionOf positionOf,
                     uint32_t stepsPerPair, EventTimer::MeasureClock clock, Resolve resolve) {
  BmsEventList& list = *loading.pList;
  // The entries are written as bytes, which could be the line's or the list's own: their fields
  // are read first.
  const int m = line.nMeasure;
  const int channel = line.nChannel;
  const size_t pairCount = line.nPairs;
  const uint64_t* const masks = line.pMasks;
  BmsEvent* const records = list.pEvents;
  BmsEvent** const table = list.ppSorted;
  int32_t slot = loading.measures[m].nNext;
  int32_t record = list.nStored;
  const char* pair = line.pPairs;
  for (size_t run = 0; run < pairCount; run += kPairsPerMask) {
    for (uint64_t mask = masks[run / kPairsPerMask]; mask != 0; mask &= mask - 1, pair += 2) {
      const size_t i = run + static_cast<size_t>(__builtin_ctzll(mask));
      const double pos = positionOf(i);
      BmsEvent event{m, channel, pos, clock.TimeOf(pos), {nullptr}};
      if (!resolve(pair, event)) continue;
      WriteRecord(records + record, event, kStream);
      const uint32_t step = static_cast<uint32_t>(i) * stepsPerPair;
      PutSortEntry(table + slot++, step, event.nChannel, record++);
    }
  }
  loading.measures[m].nNext = slot;
  list.nStored = record;
}

// One line of a list: its events timed by its measure's clock (0.0 without a timer) and
// written past the caches when its list's records are (StreamsRecords); once the measure's
// last line is in, its share is put in order while its slots are still in the caches. The
// background list holds channel 01 alone (oneChannel).
template <typename Resolve>
void StoreLine(LoadingList& list, const KeptLine& line, MeasureSorter& sorter,
               PairPositions& positions, const EventTimer* timer, size_t streamedBytes,
               bool oneChannel, Resolve resolve) {
  const int m = line.nMeasure;
  // The line joined its measure's grid, which its pair count then divides.
  LoadingList::Measure& measure = list.measures[m];
  const LinePlaces places = positions.For(line.nPairs, measure.nGrid);
  const EventTimer::MeasureClock clock = timer != nullptr ? EventTimer::MeasureClock(*timer, m)
                                                          : EventTimer::MeasureClock::Untimed();
  const auto store = [&](auto positionOf) {
    if (StreamsRecords(*list.pList, streamedBytes)) {
      StoreLineEvents<true>(list, line, positionOf, places.stepsPerPair, clock, resolve);
    } else {
      StoreLineEvents<false>(list, line, positionOf, places.stepsPerPair, clock, resolve);
    }
  };
  if (places.positions != nullptr) {
    store(LookedUpPositions{places.positions});
  } else {
    store(DividedPositions{static_cast<double>(line.nPairs)});
  }
  if (--measure.nLines == 0) {
    sorter.Sort(list.pList->ppSorted + measure.nStart, measure.nNext - measure.nStart,
                list.pList->pEvents, m, oneChannel, measure.nGrid);
  }
}

}  // namespace

// Tempo events whose BPM is unusable (see IsUsableBpm) are not stored.
template <typename Store>
void ChartLoader::WithResolver(ChannelKind kind, Store store) {
  switch (kind) {
    case ChannelKind::kBpmInPair:
      store([](const char* pair, BmsEvent& e) {
        e.dBpmValue = ReadHexPair(pair);
        return IsUsableBpm(e.dBpmValue);
      });
      break;
    case ChannelKind::kBpmFromTable:
      store([this](const char* pair, BmsEvent& e) {
        e.dBpmValue = chart_.dBpmTable[IdOfPair(pair)];
        return IsUsableBpm(e.dBpmValue);
      });
      break;
    case ChannelKind::kImage:
      store([this](const char* pair, BmsEvent& e) {
        ResolveImage(IdOfPair(pair), e);
        return true;
      });
      break;
    case ChannelKind::kKey:
      if (chart_.nLnObj != 0) {
        StoreKeysEndingLongNotes(store);
        break;
      }
      [[fallthrough]];
    default: {
      CDSBuffer* const* sounds = chart_.pSound != nullptr ? chart_.pSound->pBuffer : nullptr;
      store([sounds](const char* pair, BmsEvent& e) {
        e.pTarget = sounds != nullptr ? sounds[IdOfPair(pair)] : nullptr;
        return true;
      });
    }
  }
}

// A played key event of the #LNOBJ id ends the long note of the event before it on its lane:
// it moves onto the long-note channel and plays nothing.
template <typename Store>
void ChartLoader::StoreKeysEndingLongNotes(Store store) {
  CDSBuffer* const* sounds = chart_.pSound != nullptr ? chart_.pSound->pBuffer : nullptr;
  const int lnObj = chart_.nLnObj;
  store([sounds, lnObj](const char* pair, BmsEvent& e) {
    const int id = IdOfPair(pair);
    if (id == lnObj && IsPlayedKeyChannel(e.nChannel)) {
      e.nChannel += kLongNoteChannelOffset;
      e.pTarget = nullptr;
    } else {
      e.pTarget = sounds != nullptr ? sounds[id] : nullptr;
    }
    return true;
  });
}

void ChartLoader::StoreEvents(ChannelKind kind, const KeptLine& line) {
  LoadingList& list = *ListOfKind(kind);
  WithResolver(kind, [&](auto resolve) {
    StoreLine(list, line, sorter_, positions_, nullptr, limits_.streamedListBytes,
              kind == ChannelKind::kBgm, resolve);
  });
}

// What resolves an event is the same for every line.
void ChartLoader::StoreLines(ChannelKind kind, const KeptLines& lines, const EventTimer* timer) {
  LoadingList& list = *ListOfKind(kind);
  WithResolver(kind, [&](auto resolve) {
    KeptLines::Reader reader(lines);
    KeptLine line;
    while (reader.Next(line)) {
      StoreLine(list, line, sorter_, positions_, timer, limits_.streamedListBytes,
                kind == ChannelKind::kBgm, resolve);
    }
  });
}

void ChartLoader::StoreLength(int nMeasure, const char* pszData) {
  const double length = ReadNumber(pszData);
  if (!IsUsableMeasureLength(length) || chart_.nLengthsStored >= chart_.nLengths) return;
  chart_.pLengths[chart_.nLengthsStored++] = BmsMeasureLength{nMeasure, length};
}

// Pair i of n at position i / n; only ids with a #STOPxx line stop.
void ChartLoader::StoreStops(const KeptLine& line) {
  const size_t pairs = PairCount(line.nTextLength);
  for (size_t i = 0; i < pairs; ++i) {
    const double length = chart_.dStopTable[IdOfPair(line.pszText + 2 * i)];
    if (length == 0.0 || chart_.nStopsStored >= chart_.nStops) continue;
    const double pos = static_cast<double>(i) / static_cast<double>(pairs);
    chart_.pStops[chart_.nStopsStored++] = BmsStop{line.nMeasure, pos, length, 0.0, 0.0};
  }
}

// Long-note events are key sounds: pair i of n at i / n, pointing at the id's sound.
void ChartLoader::StoreLongEvents(const KeptLine& line) {
  const size_t pairs = PairCount(line.nTextLength);
  CDSBuffer* const* sounds = chart_.pSound != nullptr ? chart_.pSound->pBuffer : nullptr;
  for (size_t i = 0; i < pairs; ++i) {
    const int id = IdOfPair(line.pszText + 2 * i);
    if (id == 0 || chart_.nLongEventsStored >= chart_.nLongEvents) continue;
    const double pos = static_cast<double>(i) / static_cast<double>(pairs);
    BmsEvent event{line.nMeasure, line.nChannel, pos, 0.0, {nullptr}};
    event.pTarget = sounds != nullptr ? sounds[id] : nullptr;
    chart_.pLongEvents[chart_.nLongEventsStored++] = event;
  }
}

// An image with no cut of its own (#BGA with source 00, or no #BGA) is shown whole; otherwise,
// or when no image was loaded for the id, the event carries the id's cut.
void ChartLoader::ResolveImage(int id, BmsEvent& event) {
  event.pTarget = chart_.bgaDefs[id].nBmp == 0 ? ImageOf(id) : nullptr;
  if (event.pTarget == nullptr) {
    event.pTarget = &chart_.bgaDefs.Define(id);
    event.nChannel += kBgaDefChannel;
  }
}

void* ChartLoader::ImageOf(int id) const {
  return chart_.pDraw == nullptr ? nullptr : chart_.pDraw->pImage[id];
}
