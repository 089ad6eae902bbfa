// KeptLines: what the counting pass of CBMS::Load keeps of a chart's lines for the storing pass,
// in file order, so that the storing pass never goes back to the text, which is read in pieces
// and not kept whole. Of a header line that a storing command may take, its text; of a
// channel-02 line, its measure and data; of a channel line whose events are stored, its
// measure, channel and pair count, which pairs hold events (one mask per run of 64 pairs, bit k
// for pair k of the run) and the two characters of each of those pairs. The storing pass thus
// stores exactly the events that the counting pass counted, and tests no pair again.
//
// Each line is one piece of a spool: a head, then the text or the masks and characters, padded
// to 8 bytes so that every head and mask lies aligned. Memory: a little more than the kept
// lines' own bytes; far less for channel lines, whose empty pairs cost a bit each.
#pragma once

#include <cstddef>
#include <cstdint>

#include "chart/channels.h"
#include "chart/loader/event_pairs.h"
#include "chart/loader/spool.h"

enum class KeptKind : uint8_t {
  kHeader,  // text: the whole line, from its '#'
  kLength,  // text: the data of a channel-02 line
  kEvents,  // a channel line with events
  kPairs,   // text: the data of a channel line of the few kinds stored from their text (stops)
};

// One kept line as the storing pass reads it. Texts are zero-terminated.
struct KeptLine {
  KeptKind kind;
  int nMeasure;            // kLength, kEvents: with the load's measure offset added
  int nChannel;            // kEvents, kPairs
  const char* pszText;     // kHeader, kLength, kPairs
  size_t nTextLength;      // kHeader, kLength, kPairs
  size_t nPairs;           // kEvents: pairs on the line
  int32_t nEvents;         // kEvents: pairs that hold an event
  const uint64_t* pMasks;  // kEvents: (nPairs + 63) / 64 masks
  const char* pPairs;      // kEvents: 2 characters for each event, in pair order
};

constexpr size_t kPairsPerMask = kPairsPerRun;  // a mask is one of KeepLine's runs

class KeptLines {
  struct Head {
    KeptKind kind;
    uint8_t channel;
    uint16_t measure;
    int32_t events;
    uint64_t size;  // texts: bytes without the NUL; kEvents: pairs
  };

 public:
  // False when memory runs out; nothing is kept then.
  bool AddHeader(const char* line, size_t length);
  bool AddLength(int measure, const char* data, size_t length);
  bool AddPairs(int measure, int channel, const char* data, size_t length);

  // A channel line's events, kept in three steps: StartEvents makes room for the masks of
  // `pairs` pairs and for the characters of as many events; the caller fills the masks, then
  // the characters of its events, and FinishEvents keeps the line with its events, or nothing
  // when there are none.
  struct EventRoom {
    uint64_t* masks;
    char* pairs;
  };
  bool StartEvents(int measure, int channel, size_t pairs, EventRoom& room) {
    startedBytes_ = sizeof(Head) + EventBytes(pairs, pairs);
    started_ = static_cast<Head*>(spool_.Append(startedBytes_));
    if (started_ == nullptr) return false;
    *started_ = Head{KeptKind::kEvents, static_cast<uint8_t>(channel),
                     static_cast<uint16_t>(measure), 0, pairs};
    room.masks = reinterpret_cast<uint64_t*>(started_ + 1);
    room.pairs = reinterpret_cast<char*>(room.masks + MaskCount(pairs));
    return true;
  }
  void FinishEvents(int32_t events) {
    const size_t kept = events == 0 ? 0 : sizeof(Head) + EventBytes(started_->size, events);
    started_->events = events;
    spool_.GiveBack(startedBytes_ - kept);
  }

  class Reader {
   public:
    explicit Reader(const KeptLines& lines) : spool_(lines.spool_) {}
    // The next line in the order they were kept; false after the last.
    bool Next(KeptLine& line) {
      const Head* head = static_cast<const Head*>(spool_.Take(sizeof(Head)));
      if (head == nullptr) return false;
      line.kind = head->kind;
      line.nMeasure = head->measure;
      line.nChannel = head->channel;
      if (head->kind != KeptKind::kEvents) return TakeText(head->size, line);
      line.nPairs = head->size;
      line.nEvents = head->events;
      const size_t bytes = EventBytes(line.nPairs, line.nEvents);
      line.pMasks = static_cast<const uint64_t*>(spool_.Take(bytes));
      line.pPairs = reinterpret_cast<const char*>(line.pMasks + MaskCount(line.nPairs));
      return true;
    }

   private:
    bool TakeText(size_t length, KeptLine& line);

    Spool::Reader spool_;
  };

 private:
  static size_t Padded(size_t bytes) { return (bytes + 7) & ~size_t{7}; }
  static size_t MaskCount(size_t pairs) { return (pairs + kPairsPerMask - 1) / kPairsPerMask; }
  static size_t EventBytes(size_t pairs, size_t events) {
    return Padded(MaskCount(pairs) * sizeof(uint64_t) + 2 * events);
  }
  bool AddText(KeptKind kind, int measure, int channel, const char* text, size_t length);

  Spool spool_;
  Head* started_ = nullptr;  // the events line between StartEvents and FinishEvents
  size_t startedBytes_ = 0;
};

// A chart's kept lines in spools, each in file order: the lines that times depend on (the
// header lines, the measure lengths and the tempo lines), stored first, and the lines of each
// other event list, stored once the measures and tempo changes are timed, so that each of their
// events is timed as it is stored. No line of one spool depends on a line of another, and a
// list's spool holds nothing but its lines, which are then stored without asking their kind.
struct KeptChart {
  KeptLines tempo;
  KeptLines bgm;
  KeptLines images;
  KeptLines keys;

  KeptLines& LinesOf(ChannelKind kind) {
    switch (kind) {
      case ChannelKind::kBgm: return bgm;
      case ChannelKind::kImage: return images;
      case ChannelKind::kKey: return keys;
      default: return tempo;
    }
  }
};
