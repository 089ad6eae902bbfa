// Pairing the long notes of a timed chart: channels 5x/6x head by head and tail, and #LNOBJ
// events with the key event before them on their lane.
#include <algorithm>
#include <new>

#include "chart/channels.h"
#include "chart/chart.h"

namespace {

constexpr int kChannels = 0x70;  // every key and long-note channel lies below

bool ByHead(const BmsLongNote& a, const BmsLongNote& b) {
  return CBMS::CompareEvents(&a.head, &b.head) < 0;
}

}  // namespace

// A head with no tail after it on its channel is a long note of no length: it plays and shows
// as a note. An #LNOBJ event with no key event before it on its lane (or only one that already
// ended a note) ends nothing.
bool CBMS::PairLongNotes() {
  delete[] pLongNotes;
  pLongNotes = nullptr;
  nLongNotes = 0;
  // Only an #LNOBJ puts tails in the key list, whose records a large chart would read again for
  // nothing.
  int32_t tails = 0;
  for (int32_t i = 0; nLnObj != 0 && i < keyList.nStored; ++i) tails += IsLongNoteChannel(keyList.ppSorted[i]->nChannel);
  if (nLongEventsStored + tails == 0) return true;
  pLongNotes = new (std::nothrow) BmsLongNote[nLongEventsStored + tails];
  if (pLongNotes == nullptr) return false;

  std::stable_sort(pLongEvents, pLongEvents + nLongEventsStored,
                   [](const BmsEvent& a, const BmsEvent& b) { return CompareEvents(&a, &b) < 0; });
  const BmsEvent* open[kChannels] = {};
  for (int32_t i = 0; i < nLongEventsStored; ++i) {
    const BmsEvent& e = pLongEvents[i];
    if (open[e.nChannel] == nullptr) {
      open[e.nChannel] = &e;
    } else {
      pLongNotes[nLongNotes++] = BmsLongNote{*open[e.nChannel], e};
      open[e.nChannel] = nullptr;
    }
  }
  for (const BmsEvent* head : open) {
    if (head != nullptr) pLongNotes[nLongNotes++] = BmsLongNote{*head, *head};
  }

  const BmsEvent* last[kChannels] = {};
  for (int32_t i = 0; tails > 0 && i < keyList.nStored; ++i) {
    const BmsEvent& e = *keyList.ppSorted[i];
    if (IsPlayedKeyChannel(e.nChannel)) {
      last[e.nChannel] = &e;
    } else if (IsLongNoteChannel(e.nChannel)) {
      const BmsEvent*& head = last[e.nChannel - kLongNoteChannelOffset];
      if (head != nullptr) pLongNotes[nLongNotes++] = BmsLongNote{*head, e};
      head = nullptr;
    }
  }
  std::stable_sort(pLongNotes, pLongNotes + nLongNotes, ByHead);
  return true;
}
