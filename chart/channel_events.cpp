// One channel line, counted (first pass) or stored as events (second pass). The counting pass
// finds which pairs hold events (IsNonZeroId, 16 bytes at a time) and keeps them as masks for
// the storing pass, so a list never receives more events than the counting pass made room for.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "chart/channels.h"
#include "chart/chart.h"
#include "chart/chart_lines.h"
#include "chart/text_helpers.h"
#include "chart/timing.h"
#include "sound/sound_device.h"
#include "video/screen.h"

namespace {

// Pair i of a line's data starts at data + 2i; an odd last character is no pair.
size_t PairCount(size_t dataLength) { return dataLength / 2; }

constexpr size_t kPairsPerMask = 64;
constexpr size_t kBytesPerBlock = 16;

using ByteBlock = uint8_t __attribute__((vector_size(kBytesPerBlock)));

// A byte of 1 for each byte of the block that is a base-36 digit other than 0, so worth more
// than 0 in an id: 1-9, A-Z, a-z. The compiler runs it on all 16 bytes at once.
ByteBlock NonZeroDigits(const char* bytes) {
  ByteBlock block;
  std::memcpy(&block, bytes, sizeof block);
  const ByteBlock digit = (block - '1') <= 8;
  const ByteBlock letter = ((block | 0x20) - 'a') <= 25;
  return (digit | letter) & 1;
}

// Bit k set for each of the 4 pairs in `word` (8 bytes of 0 or 1, in memory order) that holds
// a 1: the pairs' flags are gathered from bytes 0, 2, 4 and 6 into bits 48-51 by one multiply,
// whose other products land below them without carrying into them.
uint64_t PairBits(uint64_t word) {
  const uint64_t pairs = (word | (word >> 8)) & 0x0001000100010001;
  return (pairs * ((uint64_t{1} << 48) | (uint64_t{1} << 33) | (uint64_t{1} << 18) | 8)) >> 48;
}

// The 8 pairs of a block, bit k for pair k.
uint64_t BlockMask(const char* bytes) {
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "PairBits reads bytes in memory order");
  const ByteBlock flags = NonZeroDigits(bytes);
  uint64_t words[2];
  std::memcpy(words, &flags, sizeof words);
  return PairBits(words[0]) | PairBits(words[1]) << 4;
}

// Bit k set when pair k of the `count` (at most 64) pairs at `pairs` holds an event: whole
// blocks of 8 pairs at a time, the rest one by one. Events are few among the pairs of a line
// and lie anywhere, so no pair gets a branch of its own; a walk over the set bits takes a turn
// per event.
uint64_t EventMask(const char* pairs, size_t count) {
  uint64_t mask = 0;
  size_t k = 0;
  for (; k + kBytesPerBlock / 2 <= count; k += kBytesPerBlock / 2) mask |= BlockMask(pairs + 2 * k) << k;
  for (; k < count; ++k) mask |= uint64_t{IsNonZeroId(pairs + 2 * k)} << k;
  return mask;
}

// Adds the masks of the `pairs` pairs of the data; the events among them.
int AddMasks(const char* data, size_t pairs, EventMasks& masks) {
  int count = 0;
  for (size_t first = 0; first < pairs; first += kPairsPerMask) {
    const uint64_t mask = EventMask(data + 2 * first, std::min(kPairsPerMask, pairs - first));
    count += __builtin_popcountll(mask);
    masks.Add(mask);
  }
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

// A line whose events are not stored, because its channel is not taken or it has none, keeps
// no masks.
int CBMS::CountChannel(int nMeasure, int nChannel, const char* pszData, size_t nDataLength,
                       EventMasks& masks) {
  const ChannelKind kind = ChannelKindOf(nChannel);
  int count = 1;
  if (kind == ChannelKind::kLength) {
    ++nLengths;
  } else {
    const size_t kept = masks.Size();
    count = AddMasks(pszData, PairCount(nDataLength), masks);
    BmsEventList* list = ListOfKind(kind);
    if (list == nullptr || count == 0) masks.Truncate(kept);
    if (list != nullptr) {
      list->nCount += count;
      list->nMeasureNext[nMeasure] += count;
    }
  }
  if (count > 0 && nMeasure > nMeasures) nMeasures = nMeasure;
  return count;
}

void CBMS::StoreChannel(int nMeasure, int nChannel, const char* pszData, size_t nDataLength,
                        EventMasks& masks) {
  const ChannelKind kind = ChannelKindOf(nChannel);
  if (kind == ChannelKind::kLength) {
    StoreLength(nMeasure, pszData);
  } else if (kind != ChannelKind::kNone) {
    StoreEvents(kind, nMeasure, nChannel, pszData, nDataLength, masks);
  }
}

// Pair i of n lies at position i / n. The line has events (else the counting pass would not
// have kept it), and its masks are the next ones. Its measure's share of the pointer table is
// filled from `slot` on, and the records in step with it.
void CBMS::StoreEvents(ChannelKind kind, int nMeasure, int nChannel, const char* pszData,
                       size_t nDataLength, EventMasks& masks) {
  BmsEventList& list = *ListOfKind(kind);
  const size_t pairs = PairCount(nDataLength);
  const int32_t first = list.nMeasureNext[nMeasure];
  const int32_t end = list.nMeasureStart[nMeasure + 1];
  int32_t slot = first;
  BmsEvent* record = list.pEvents + list.nStored;
  for (size_t run = 0; run < pairs; run += kPairsPerMask) {
    for (uint64_t mask = masks.Next(); mask != 0 && slot < end; mask &= mask - 1) {
      const size_t i = run + static_cast<size_t>(__builtin_ctzll(mask));
      record->nMeasure = nMeasure;
      record->dPos = static_cast<double>(i) / static_cast<double>(pairs);
      record->nChannel = nChannel;
      record->dTime = 0.0;
      if (ResolveEvent(kind, pszData + 2 * i, *record)) list.ppSorted[slot++] = record++;
    }
  }
  list.nMeasureNext[nMeasure] = slot;
  list.nStored += slot - first;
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
