/*
 * Loads a chart the slow, plain way and reports the first point where a chart made by ChartLoader
 * departs from it. LoadReference reads the file whole, splits it into lines and hands them to
 * Reference::Run, which goes over them twice, then sorts, times and pairs what it stored in the
 * ReferenceChart. That order matters: ids are looked up in tables the first pass filled, timing
 * walks sorted lists, and long notes copy events that must already have their times.
 * DifferenceFromReference compares floating-point values bit by bit, so the arithmetic must agree
 * to the last bit. CompareLoaders runs both loaders on the same random values and devices.
 */
#include "tests/chart/reference_loader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "chart/channels.h"
#include "chart/loader/header_commands.h"
#include "chart/play_records.h"
#include "chart/text_helpers.h"
#include "chart/timing.h"
#include "platform/kernel32/random.h"
#include "sound/sound_device.h"
#include "video/screen.h"

namespace {

// A command line: at least 5 characters, '#' first, up to its first TAB.
struct Line {
  std::string text;
};

// Binary mode keeps CR, LF and zero bytes as they are in the file, since SplitLines gives each its
// own meaning. An empty file is read as empty text and is no failure.
bool ReadWhole(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

bool IsLineEnd(char c) { return c == '\n' || c == '\0'; }
// A lone CR does not end a line, but is skipped like the others once a line has ended.
bool IsLineBreak(char c) { return c == '\r' || IsLineEnd(c); }

// A line ends at LF or a zero byte; it is cut at its first TAB, or else loses the CR of a CR LF.
// The CR, LF and zero bytes after a line end are skipped.
std::vector<Line> SplitLines(const std::string& text) {
  std::vector<Line> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = pos;
    while (end < text.size() && !IsLineEnd(text[end])) ++end;
    std::string line = text.substr(pos, end - pos);
    const size_t tab = line.find('\t');
    // The TAB is looked for first: what follows it goes, CR included, so the CR needs no second
    // cut. A CR before a zero byte or at the end of the text stays part of the line.
    if (tab != std::string::npos) {
      line.resize(tab);
    } else if (end < text.size() && text[end] == '\n' && !line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    // The skip starts on the byte that ended the line, so each round moves on by at least one
    // byte, and a run of blank lines is passed in one go.
    for (pos = end; pos < text.size() && IsLineBreak(text[pos]);) ++pos;
    // The length is measured after the cut, so a line with a TAB among its first five characters
    // is dropped.
    if (line.size() >= 5 && line[0] == '#') lines.push_back({line});
  }
  return lines;
}

struct Channel {
  int measure;
  int channel;
  std::string data;  // underscores removed
};

// #mmmcc:data with three measure digits and two channel digits, the measure offset inside
// 0..999; a line of that shape with other channel characters or measure is ignored.
enum class Kind { kHeader, kChannel, kIgnored };

// The channel is filled in only for kChannel. With an offset of 1, "#00211:01" gives measure 3,
// channel 0x11 and data "01". A line without a colon at index 6, or without a measure number
// before it, is left to the header commands.
Kind Classify(const std::string& line, int measureOffset, Channel& out) {
  const int measure = line.size() >= 7 && line[6] == ':' ? ParseMeasureNumber(&line[1]) : -1;
  if (measure < 0) return Kind::kHeader;
  if (!IsDecDigit(line[4]) || !IsDecDigit(line[5])) return Kind::kIgnored;
  const long shifted = long{measure} + measureOffset;
  if (shifted < 0 || shifted > kLastMeasureNumber) return Kind::kIgnored;
  out.measure = static_cast<int>(shifted);
  // The two decimal digits are read as hexadecimal ones, so channel "11" becomes 0x11, or 17, and
  // not 11.
  out.channel = (line[4] - '0') * 16 + (line[5] - '0');
  out.data = line.substr(7);
  // This has to come before the data is cut into pairs: "01_02" holds two pairs, at positions 0
  // and 0.5.
  out.data.erase(std::remove(out.data.begin(), out.data.end(), '_'), out.data.end());
  return Kind::kChannel;
}

class Reference {
 public:
  Reference(CDDraw* draw, CDSound* sound, ReferenceChart& out) : draw_(draw), sound_(sound), out_(out) {}

  // Fills the chart from the lines in file order. Each call works on a fresh ChartLoadState, which
  // both passes share, while lengths_ and changes_ belong to the object, so one Reference serves
  // one run.
  void Run(const std::vector<Line>& lines, int measureOffset, const std::string& directory) {
    ChartLoadState state;
    state.resourceDirectory = directory;
    CBMS& chart = *out_.header;
    int highest = 0;
    // Points into the caller's lines, which must outlive the run. The second pass goes over this
    // list alone and so needs no branch logic of its own.
    std::vector<const Line*> read;
    for (const Line& line : lines) {
      Channel channel;
      const Kind kind = Classify(line.text, measureOffset, channel);
      // A control command, or any line in a branch not read, is dropped.
      const HeaderKeywordMatch match = FindHeaderKeyword(line.text.c_str());
      // Take comes before the test of Reading, so control commands are followed inside a skipped
      // branch too; otherwise the end of that branch would go unseen. It runs once for each header
      // line, in the first pass only.
      if (kind == Kind::kHeader && state.flow.Take(match, line.text.c_str())) continue;
      if (kind == Kind::kIgnored || !state.flow.Reading()) continue;
      read.push_back(&line);
      if (kind == Kind::kHeader) RunCountingCommand(chart, state, match.keyword, line.text.c_str(), line.text.size());
      if (kind == Kind::kChannel && CountsForMeasures(channel)) highest = std::max(highest, channel.measure);
    }
    chart.nRandomCount = state.flow.ValueCount();
    std::copy(state.flow.Values(), state.flow.Values() + state.flow.ValueCount(), chart.nRandomValues);
    // One measure is added after the highest in use, and one more because measures count from 0:
    // notes up to measure 2 give four measures, 0 to 3.
    out_.nMeasures = highest + 2;
    // Storing waits until the first pass has seen the whole file, so a #STOP or #BPM definition
    // below the channel line that uses it still counts.
    for (const Line* line : read) {
      Channel channel;
      const Kind kind = Classify(line->text, measureOffset, channel);
      if (kind == Kind::kHeader) {
        RunStoringCommand(chart, state, FindHeaderKeyword(line->text.c_str()).keyword, line->text.c_str(),
                          line->text.size());
      }
      if (kind == Kind::kChannel) Store(channel);
    }
    // The sort is stable, so events that compare equal stay in file order. Stops are of another
    // type and are sorted on their own below.
    for (std::vector<BmsEvent>* list : {&out_.bgm, &out_.bpm, &out_.bga, &out_.key, &out_.longEvents}) {
      std::stable_sort(list->begin(), list->end(),
                       [](const BmsEvent& a, const BmsEvent& b) { return CBMS::CompareEvents(&a, &b) < 0; });
    }
    // Stops at one position stay in file order, which decides their start times: 24 and 72 units
    // at the same place run one after the other.
    std::stable_sort(out_.stops.begin(), out_.stops.end(), [](const BmsStop& a, const BmsStop& b) {
      return EventKey(a.nMeasure, a.dPos) < EventKey(b.nMeasure, b.dPos);
    });
    // Here measure 0 is the highest in use. The measure table stays empty and the events keep time
    // 0.
    if (out_.nMeasures < 3) return;  // not timed, so no long notes either
    Time(chart.dBpm);
    PairLongNotes();
  }

 private:
  // The caller keeps the pair below half the data's length. Pair "00" reads as 0 and is a rest.
  static bool HoldsEvent(const std::string& data, size_t pair) { return ParseBase36Id(&data[2 * pair]) > 0; }

  // A measure-length line counts whatever it holds; any other line when a pair holds an event.
  static bool CountsForMeasures(const Channel& channel) {
    if (ChannelKindOf(channel.channel) == ChannelKind::kLength) return true;
    // Halving the length drops an odd last character, as Store does. What the id leads to is not
    // asked: a stop without a definition, or a pair on a channel of no known kind, still extends
    // the chart.
    for (size_t i = 0; i < channel.data.size() / 2; ++i) {
      if (HoldsEvent(channel.data, i)) return true;
    }
    return false;
  }

  void Store(const Channel& channel) {
    const ChannelKind kind = ChannelKindOf(channel.channel);
    if (kind == ChannelKind::kLength) {
      const double length = ReadNumber(channel.data.c_str());
      // Lengths are set aside because the measure table does not exist yet; Time creates it once
      // the number of measures is known.
      if (IsUsableMeasureLength(length)) lengths_.push_back({channel.measure, length});
      return;
    }
    const size_t pairs = channel.data.size() / 2;
    for (size_t i = 0; i < pairs; ++i) {
      // A stop is judged by the length in the table and not by HoldsEvent: an entry of 0 adds no
      // stop.
      if (kind == ChannelKind::kStop) {
        const double length = out_.header->dStopTable[ParseBase36Id(&channel.data[2 * i])];
        // The position is the share of the measure before the pair: in "0001" the second of two
        // pairs is at 1/2 = 0.5. It is always below 1.
        const double pos = static_cast<double>(i) / static_cast<double>(pairs);
        if (length != 0.0) out_.stops.push_back(BmsStop{channel.measure, pos, length, 0.0, 0.0});
        continue;
      }
      if (!HoldsEvent(channel.data, i)) continue;
      BmsEvent e{channel.measure, channel.channel, static_cast<double>(i) / static_cast<double>(pairs), 0.0,
                 {nullptr}};
      const char* pair = &channel.data[2 * i];
      Resolve(kind, pair, e);
    }
  }

  void Resolve(ChannelKind kind, const char* pair, BmsEvent& e) {
    const CBMS& chart = *out_.header;
    const int id = ParseBase36Id(pair);
    switch (kind) {
      case ChannelKind::kBgm:
      case ChannelKind::kKey:
      case ChannelKind::kLongNote:
        e.pTarget = sound_ != nullptr ? sound_->pBuffer[id] : nullptr;
        // A played key of the #LNOBJ id is a long note's tail, on the long-note channel.
        if (kind == ChannelKind::kKey && chart.nLnObj != 0 && id == chart.nLnObj && IsPlayedKeyChannel(e.nChannel)) {
          // Only the channel number changes. The event still goes to the key list, chosen by its
          // kind, and PairLongNotes looks for it there under the raised channel.
          e.nChannel += kLongNoteChannelOffset;
          e.pTarget = nullptr;
        }
        (kind == ChannelKind::kBgm ? out_.bgm : kind == ChannelKind::kKey ? out_.key : out_.longEvents).push_back(e);
        return;
      case ChannelKind::kBpmInPair:
      case ChannelKind::kBpmFromTable:
        // The same two characters are read in two ways: "F0" in the pair is 240 BPM, while from
        // the table they are a base-36 id. An unusable tempo is dropped here, so Time does not
        // divide by it.
        e.dBpmValue = kind == ChannelKind::kBpmInPair ? ReadHexPair(pair) : chart.dBpmTable[id];
        if (IsUsableBpm(e.dBpmValue)) out_.bpm.push_back(e);
        return;
      case ChannelKind::kImage:
        // An id with a cut of its own, or whose image did not load, carries its cut.
        e.pTarget = chart.bgaDefs[id].nBmp == 0 && draw_ != nullptr ? draw_->pImage[id] : nullptr;
        if (e.pTarget == nullptr) {
          // The target lies in this chart's own table, so its address differs from the one in the
          // chart under test. TargetOf turns it back into an id for the comparison.
          e.pTarget = &out_.header->bgaDefs.Define(id);
          e.nChannel += kBgaDefChannel;
        }
        out_.bga.push_back(e);
        return;
      // Store has dealt with lengths and stops before it calls Resolve, so what arrives here is a
      // pair on a channel of no known kind, and it is dropped.
      case ChannelKind::kLength:
      case ChannelKind::kStop:
      case ChannelKind::kNone: return;
    }
  }

  // The tempo at a measure's start holds until a change; a change splits its measure at its
  // position. A stop at a position comes after a change there and lengthens its measure by its
  // length at the tempo then in force. An event is timed from the last change or stop at or
  // before it in its measure, an event at a stop's very position before the stop.
  void Time(double initialBpm) {
    std::vector<BmsMeasure>& measures = out_.measures;
    measures.assign(out_.nMeasures, BmsMeasure{kDefaultMeasureLength, 0.0, 0.0});
    // The lengths are in file order, so the last one given for a measure holds. The index is in
    // range because a measure-length line always counts towards the highest measure.
    for (const Length& length : lengths_) measures[length.measure].dLength = length.value;
    std::vector<double> startMs(out_.nMeasures);
    double start = kFirstMeasureStartMs;
    double bpm = initialBpm;
    size_t nextChange = 0;
    size_t nextStop = 0;
    for (int m = 0; m < out_.nMeasures; ++m) {
      BmsMeasure& measure = measures[m];
      double msPerMeasure = kMeasureMsAtOneBpm / bpm;
      // Kept for TimeOf, which needs the tempo the measure began with, as changes inside the
      // measure overwrite msPerMeasure.
      startMs[m] = msPerMeasure;
      const double length = measure.dLength;
      measure.dStart = start;
      // The duration starts as the whole measure at its opening tempo and always holds the time up
      // to the last mark plus the rest at the tempo then in force. Taking off the rest after a
      // position therefore gives that position's time, earlier stops included. Regrouping these
      // sums can alter the last bits, which the comparison would report.
      double duration = length * msPerMeasure;
      for (;;) {
        const bool change = nextChange < out_.bpm.size() && out_.bpm[nextChange].nMeasure == m;
        const bool stop = nextStop < out_.stops.size() && out_.stops[nextStop].nMeasure == m;
        // The strict comparison lets a change at the same position go first, so the stop lasts at
        // the new tempo.
        if (stop && (!change || out_.stops[nextStop].dPos < out_.bpm[nextChange].dPos)) {
          BmsStop& s = out_.stops[nextStop++];
          // At 120 BPM with the measure starting at 3000 ms, a stop of 96 units at 0.5 begins at
          // 3000 + (2000 - 1000) = 4000. It lasts 96 / 192 * 2000 = 1000 ms, so the measure grows
          // to 3000 ms and the next starts at 6000. The stop's own duration leaves out the measure
          // length, as its units are parts of a whole note.
          s.dTime = measure.dStart + (duration - (length * msPerMeasure) * (1.0 - s.dPos));
          s.dDuration = s.dLength / kStopUnitsPerWholeNote * msPerMeasure;
          duration = duration + s.dDuration;
          // One representable step above the stop's position, so that TimeOf leaves the stop out
          // for an event exactly there and counts it for later ones.
          const double key = std::nextafter(EventKey(m, s.dPos), kLastMeasureNumber + 2);
          changes_.push_back({m, key, s.dPos, s.dTime + s.dDuration, msPerMeasure});
          continue;
        }
        if (!change) break;
        BmsEvent& e = out_.bpm[nextChange++];
        // The rest at the old tempo is taken off before the change is timed, and put back at the
        // new one. Going from 120 to 240 BPM at 0.5: 2000 - 1000 = 1000 ms up to the change, then
        // + 500 makes 1500.
        duration = duration - (length * msPerMeasure) * (1.0 - e.dPos);
        e.dTime = measure.dStart + duration;
        bpm = e.dBpmValue;
        msPerMeasure = kMeasureMsAtOneBpm / bpm;
        duration = duration + (length * msPerMeasure) * (1.0 - e.dPos);
        changes_.push_back({m, EventKey(m, e.dPos), e.dPos, e.dTime, msPerMeasure});
      }
      measure.dDuration = duration;
      start = start + duration;
    }
    // The tempo changes are missing here because the loop above has already timed them.
    for (std::vector<BmsEvent>* list : {&out_.bgm, &out_.bga, &out_.key, &out_.longEvents}) {
      for (BmsEvent& e : *list) e.dTime = TimeOf(e, startMs[e.nMeasure]);
    }
  }

  // Lane by lane: a 5x/6x event is a head, the next on its channel its tail, a last head its own
  // tail; an #LNOBJ tail (a key on a long-note channel) ends the played key just before it on
  // its lane, unless that one ended a note already.
  void PairLongNotes() {
    for (int channel = 0; channel < 0x70; ++channel) {
      std::vector<const BmsEvent*> lane;
      for (const BmsEvent& e : out_.longEvents) {
        if (e.nChannel == channel) lane.push_back(&e);
      }
      // With three events on a lane, the first two make one note and the third is both head and
      // tail of another.
      for (size_t i = 0; i < lane.size(); i += 2) {
        out_.longNotes.push_back({*lane[i], *lane[i + 1 < lane.size() ? i + 1 : i]});
      }
      const BmsEvent* head = nullptr;
      for (const BmsEvent& e : out_.key) {
        if (e.nChannel == channel) head = &e;
        if (e.nChannel != channel + kLongNoteChannelOffset) continue;
        if (head != nullptr) out_.longNotes.push_back({*head, e});
        // Clearing the head means one key starts at most one such note. For key, key, tail, tail
        // on a lane, the second key pairs with the first tail, and the second tail finds no head.
        head = nullptr;
      }
    }
    // The notes were gathered channel by channel and are now put in the order of their heads.
    // Heads that compare equal stay in the order gathered.
    std::stable_sort(out_.longNotes.begin(), out_.longNotes.end(), [](const BmsLongNote& a, const BmsLongNote& b) {
      return CBMS::CompareEvents(&a.head, &b.head) < 0;
    });
  }

  // Adds to the time of the last mark at or before the event the way from there to the event.
  // After a stop at 0.5 that ends at 5000 ms, an event at 0.75 is at 2000 * 1.0 * 0.25 + 5000 =
  // 5500.
  double TimeOf(const BmsEvent& e, double msAtStart) const {
    const BmsMeasure& measure = out_.measures[e.nMeasure];
    double msPerMeasure = msAtStart;
    double from = 0.0;
    double fromTime = measure.dStart;
    const double key = EventKey(e.nMeasure, e.dPos);
    // The binary search relies on Time having added the changes measure by measure.
    const auto first = std::partition_point(changes_.begin(), changes_.end(),
                                            [&](const Change& change) { return change.measure < e.nMeasure; });
    for (auto change = first; change != changes_.end() && change->measure == e.nMeasure; ++change) {
      if (change->key > key) break;
      msPerMeasure = change->msPerMeasure;
      from = change->pos;
      fromTime = change->time;
    }
    return msPerMeasure * measure.dLength * (e.dPos - from) + fromTime;
  }

  // A tempo change or a stop, from which the events after it are timed.
  struct Change {
    int measure;
    // EventKey of the position for a tempo change, one step above it for a stop.
    double key;
    double pos;
    double time;          // where the time goes on from: a stop's end
    double msPerMeasure;  // the tempo from here on
  };

  struct Length {
    int measure;
    double value;
  };

  // Either device may be null: sounds then have a null target, and images fall back to their cut.
  CDDraw* draw_;
  CDSound* sound_;
  ReferenceChart& out_;
  std::vector<Length> lengths_;
  std::vector<Change> changes_;
};

// What an event acts on, as two charts' events compare: a BgaDef by its id, as each chart has
// its own table, anything else by its address.
struct Target {
  const void* address;
  long bgaDef;  // -1 for none

  bool operator==(const Target& other) const { return address == other.address && bgaDef == other.bgaDef; }
};

// Gives a cut the address nullptr and its id, so that equal ids in two charts compare equal
// although their tables lie at different addresses.
Target TargetOf(const void* target, const CBMS& chart) {
  const long def = chart.bgaDefs.IdOf(target);
  return def >= 0 ? Target{nullptr, def} : Target{target, -1};
}

std::ostream& operator<<(std::ostream& out, const Target& target) {
  return target.bgaDef >= 0 ? out << "BgaDef " << target.bgaDef : out << target.address;
}

// Comparing bits is stricter than ==, which takes 0.0 and -0.0 for the same. T must be no larger
// than 8 bytes, or the copy would run past the result.
template <typename T>
uint64_t BitsOf(T value) {
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof value);
  return bits;
}

bool SameEvent(const BmsEvent& a, const CBMS& chartA, const BmsEvent& b, const CBMS& chartB, bool tempo) {
  return a.nMeasure == b.nMeasure && a.nChannel == b.nChannel && BitsOf(a.dPos) == BitsOf(b.dPos) &&
         BitsOf(a.dTime) == BitsOf(b.dTime) &&
         (tempo ? BitsOf(a.dBpmValue) == BitsOf(b.dBpmValue) : TargetOf(a.pTarget, chartA) == TargetOf(b.pTarget, chartB));
}

bool SameRecord(const PlayRecord& a, const CBMS& chartA, const PlayRecord& b, const CBMS& chartB) {
  return a.nMeasure == b.nMeasure && BitsOf(a.dPos) == BitsOf(b.dPos) && a.nChannel == b.nChannel &&
         a.nTime == b.nTime && a.bDone == b.bDone && TargetOf(a.pTarget, chartA) == TargetOf(b.pTarget, chartB) &&
         BitsOf(a.dValue) == BitsOf(b.dValue);
}

std::string Describe(const BmsEvent& e, bool tempo, const CBMS& chart) {
  std::ostringstream text;
  // Seventeen digits tell any two different doubles apart, so a difference in the last bit shows
  // in the message.
  text.precision(17);
  text << "measure " << e.nMeasure << " channel " << e.nChannel << " pos " << e.dPos << " time " << e.dTime << " ";
  if (tempo) {
    text << "bpm " << e.dBpmValue;
  } else {
    text << TargetOf(e.pTarget, chart);
  }
  return text.str();
}

std::string Describe(const PlayRecord& r, const CBMS& chart) {
  std::ostringstream text;
  text.precision(17);
  text << "measure " << r.nMeasure << " pos " << r.dPos << " channel " << r.nChannel << " time " << r.nTime
       << " done " << r.bDone << " " << TargetOf(r.pTarget, chart) << " value " << r.dValue;
  return text.str();
}

// The list belongs to the chart under test and the expected events to the reference's header, so
// each target is looked up in its own chart's table. Equal counts are made sure of first, as the
// loop indexes both lists by one number.
std::string CompareEvents(const char* name, const BmsEventList& list, const std::vector<BmsEvent>& expected,
                          bool tempo, const CBMS& chart, const CBMS& header) {
  if (list.nStored != static_cast<int32_t>(expected.size())) {
    return std::string(name) + ": " + std::to_string(list.nStored) + " events, the reference has " +
           std::to_string(expected.size());
  }
  for (size_t i = 0; i < expected.size(); ++i) {
    if (SameEvent(*list.ppSorted[i], chart, expected[i], header, tempo)) continue;
    return std::string(name) + " event " + std::to_string(i) + ": " + Describe(*list.ppSorted[i], tempo, chart) +
           "; reference: " + Describe(expected[i], tempo, header);
  }
  return "";
}

using PlayListOf = void (CBMS::*)(PlayRecord**, int*) const;

std::string ComparePlayList(const char* name, const CBMS& chart, PlayListOf build, const std::vector<PlayRecord>& expected,
                            const CBMS& header) {
  PlayRecord* list = nullptr;
  int count = 0;
  (chart.*build)(&list, &count);
  std::string difference;
  if (count != static_cast<int>(expected.size())) {
    difference = std::string(name) + " play list: " + std::to_string(count) + " records, the reference has " +
                 std::to_string(expected.size());
  }
  // The loop ends at the first difference instead of returning, so that the list built above is
  // still freed below.
  for (int i = 0; difference.empty() && i < count; ++i) {
    if (SameRecord(list[i], chart, expected[i], header)) continue;
    difference = std::string(name) + " play record " + std::to_string(i) + ": " + Describe(list[i], chart) +
                 "; reference: " + Describe(expected[i], header);
  }
  CBMS::FreePlayList(&list, &count);
  return difference;
}

std::string CompareStops(const CBMS& chart, const std::vector<BmsStop>& expected) {
  if (chart.nStopsStored != static_cast<int32_t>(expected.size())) {
    return std::to_string(chart.nStopsStored) + " stops, the reference has " + std::to_string(expected.size());
  }
  std::vector<PlayRecord> records;
  for (size_t i = 0; i < expected.size(); ++i) {
    const BmsStop& got = chart.pStops[i];
    const BmsStop& want = expected[i];
    if (got.nMeasure != want.nMeasure || BitsOf(got.dPos) != BitsOf(want.dPos) ||
        BitsOf(got.dLength) != BitsOf(want.dLength) || BitsOf(got.dTime) != BitsOf(want.dTime) ||
        BitsOf(got.dDuration) != BitsOf(want.dDuration)) {
      return "stop " + std::to_string(i) + " in measure " + std::to_string(got.nMeasure) + " differs";
    }
    // Made from the expected stop, so the play list is checked against the reference's values.
    records.push_back(PlayRecordOfStop(want));
  }
  return ComparePlayList("stop", chart, &CBMS::GetStopPlayList, records, chart);
}

std::string CompareLongNotes(const CBMS& chart, const std::vector<BmsLongNote>& expected, const CBMS& header) {
  if (chart.nLongNotes != static_cast<int32_t>(expected.size())) {
    return std::to_string(chart.nLongNotes) + " long notes, the reference has " + std::to_string(expected.size());
  }
  std::vector<PlayRecord> records;
  for (const BmsLongNote& note : expected) {
    // Each note gives two records, head then tail, so the play list must hold twice as many
    // records as there are notes, in that order.
    records.push_back(PlayRecordOfLongHead(note));
    records.push_back(PlayRecordOfLongTail(note));
  }
  return ComparePlayList("long note", chart, &CBMS::GetLongNotePlayList, records, header);
}

std::vector<PlayRecord> RecordsOf(const std::vector<BmsEvent>& events, bool tempo) {
  std::vector<PlayRecord> records;
  for (const BmsEvent& e : events) records.push_back(PlayRecordOfEvent(e, tempo));
  return records;
}

std::string CompareHeader(const CBMS& chart, const CBMS& header) {
  // A std::string cannot be made from a null pointer, so a missing text is given a word to compare
  // by.
  const auto text = [](const char* s) { return s == nullptr ? std::string("(none)") : std::string(s); };
  if (text(chart.pszTitle) != text(header.pszTitle) || text(chart.pszArtist) != text(header.pszArtist) ||
      text(chart.pszGenre) != text(header.pszGenre)) {
    return "title, artist or genre";
  }
  if (chart.nPlayer != header.nPlayer || BitsOf(chart.dBpm) != BitsOf(header.dBpm) ||
      chart.nPlayLevel != header.nPlayLevel || chart.nRank != header.nRank || chart.nVolWav != header.nVolWav ||
      chart.nTotal != header.nTotal || chart.nLnObj != header.nLnObj) {
    return "header values";
  }
  // The counts are compared first, so that the chart's count also bounds the reference's values.
  if (chart.nRandomCount != header.nRandomCount ||
      !std::equal(chart.nRandomValues, chart.nRandomValues + chart.nRandomCount, header.nRandomValues)) {
    return "random values";
  }
  for (int id = 0; id < kObjectIdCount; ++id) {
    if (std::strcmp(chart.szWavPath[id], header.szWavPath[id]) != 0 ||
        std::strcmp(chart.szBmpPath[id], header.szBmpPath[id]) != 0 ||
        std::memcmp(&chart.bgaDefs[id], &header.bgaDefs[id], sizeof(BgaDef)) != 0 ||
        BitsOf(chart.dBpmTable[id]) != BitsOf(header.dBpmTable[id]) ||
        BitsOf(chart.dStopTable[id]) != BitsOf(header.dStopTable[id])) {
      return "resource tables at id " + std::to_string(id);
    }
  }
  return "";
}

}  // namespace

// Run appends to the lists, so the caller passes a fresh ReferenceChart.
bool LoadReference(const std::string& path, int measureOffset, CDDraw* draw, CDSound* sound, ReferenceChart& out) {
  std::string text;
  if (!ReadWhole(path, text)) return false;
  // A UTF-8 byte-order mark before the first line is no part of it.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  out.header = std::make_unique<CBMS>(draw, sound);
  Reference(draw, sound, out).Run(SplitLines(text), measureOffset, GetDirectory(path.c_str()));
  return true;
}

std::string DifferenceFromReference(const CBMS& chart, const ReferenceChart& reference) {
  const CBMS& header = *reference.header;
  // This comes first because the measure loop below indexes the chart's table by the reference's
  // measures.
  if (chart.nMeasures != reference.nMeasures) {
    return "nMeasures " + std::to_string(chart.nMeasures) + ", the reference has " +
           std::to_string(reference.nMeasures);
  }
  std::string difference = CompareHeader(chart, header);
  const struct {
    const char* name;
    const BmsEventList& list;
    const std::vector<BmsEvent>& expected;
    PlayListOf build;
    bool tempo;
  } lists[] = {
      {"bgm", chart.bgmList, reference.bgm, &CBMS::GetBgmPlayList, false},
      {"bpm", chart.bpmList, reference.bpm, &CBMS::GetBpmPlayList, true},
      {"bga", chart.bgaList, reference.bga, &CBMS::GetBgaPlayList, false},
      {"key", chart.keyList, reference.key, &CBMS::GetKeyPlayList, false},
  };
  for (const auto& l : lists) {
    // Each step runs only while no difference has been found, so the earliest one is reported. The
    // events go before their play list, as they show the exact times.
    if (difference.empty()) difference = CompareEvents(l.name, l.list, l.expected, l.tempo, chart, header);
    if (difference.empty()) difference = ComparePlayList(l.name, chart, l.build, RecordsOf(l.expected, l.tempo), header);
  }
  if (difference.empty()) difference = CompareStops(chart, reference.stops);
  if (difference.empty()) difference = CompareLongNotes(chart, reference.longNotes, header);
  std::vector<PlayRecord> bars;
  for (size_t m = 0; m < reference.measures.size(); ++m) {
    bars.push_back(PlayRecordOfBar(static_cast<int32_t>(m), reference.measures[m]));
    const BmsMeasure& got = chart.pMeasures[m];
    const BmsMeasure& want = reference.measures[m];
    if (difference.empty() && (BitsOf(got.dStart) != BitsOf(want.dStart) ||
                               BitsOf(got.dDuration) != BitsOf(want.dDuration) ||
                               BitsOf(got.dLength) != BitsOf(want.dLength))) {
      difference = "measure " + std::to_string(m) + " timed otherwise";
    }
  }
  // The loop above does not run for an untimed chart, so a table that should not be there is
  // looked for here.
  if (difference.empty() && reference.measures.empty() && chart.pMeasures != nullptr) difference = "a measure table";
  if (difference.empty()) difference = ComparePlayList("bar", chart, &CBMS::GetBarPlayList, bars, header);
  return difference;
}

// Only ChartLoader is given these limits. The reference knows none, so each row must lead to the
// same chart.
const NamedLimits kComparedLimits[4] = {
    {"as shipped", ChartLoadLimits()},
    {"small pieces, records streamed", {64, SIZE_MAX, 0}},
    {"viewed, records streamed", {kChartPieceBytes, 0, 0}},
    {"odd pieces, some lists streamed", {1000, SIZE_MAX, 64 * sizeof(BmsEvent)}},
};

std::string CompareLoaders(const std::string& path, int measureOffset, const ChartLoadLimits& limits,
                           CDDraw* draw, CDSound* sound) {
  // Both loads draw the same values for their #RANDOM lines, as many as a chart keeps; a chart
  // that draws more is not compared.
  std::int32_t values[kChartRandomValues];
  // The values run 1, 2, 3, 1, 2, 3 and so on.
  for (int i = 0; i < kChartRandomValues; ++i) values[i] = 1 + i % 3;
  PlatformRandomUseFixed(values, kChartRandomValues);
  CBMS chart(draw, sound);
  // ChartLoader goes first, because it fills the device slots that the reference's events then
  // point into. Both get the same devices, so sounds and images can be compared by address.
  const bool loaded = ChartLoader(chart, limits).Load(path.c_str(), measureOffset) != 0;
  ReferenceChart reference;
  const bool referenceLoaded = LoadReference(path, measureOffset, draw, sound, reference);
  // The real random source is put back before the first return, so that no path leaves the fixed
  // values in use.
  PlatformRandomUseReal();
  if (loaded != referenceLoaded) {
    return loaded ? "the reference cannot read the file" : "the loader cannot read the file";
  }
  // A full count does not tell whether the chart drew exactly that many values or more, so both
  // cases are passed over.
  if (!loaded || chart.nRandomCount == kChartRandomValues) return "";
  chart.Compile();
  return DifferenceFromReference(chart, reference);
}
