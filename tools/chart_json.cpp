// Writing a compiled chart as JSON: one line per header value, measure and play record,
// gathered in a fixed buffer and written out whenever it fills.
#include "tools/chart_json.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "chart/chart.h"
#include "chart/play_records.h"
#include "platform/kernel32/text_encoding.h"
#include "tools/json_numbers.h"

namespace {

class JsonWriter {
 public:
  explicit JsonWriter(std::FILE* out) : out_(out) {}
  JsonWriter(const JsonWriter&) = delete;
  JsonWriter& operator=(const JsonWriter&) = delete;

  // Makes room for `bytes` (at most kRoom) in the buffer.
  char* Reserve(size_t bytes) {
    if (kBufferBytes - used_ < bytes) Flush();
    return buffer_ + used_;
  }
  void Commit(char* end) { used_ = static_cast<size_t>(end - buffer_); }

  void Text(const char* text, size_t length) {
    while (length > 0) {
      const size_t part = std::min(length, kRoom);
      Commit(static_cast<char*>(std::memcpy(Reserve(part), text, part)) + part);
      text += part;
      length -= part;
    }
  }
  void Text(const char* text) { Text(text, std::strlen(text)); }
  void Char(char c) {
    char* at = Reserve(1);
    *at = c;
    Commit(at + 1);
  }

  void Number(double value) { Commit(Number(Reserve(kJsonNumberMaxBytes), value)); }
  char* Number(char* at, double value) { return doubles_.Write(at, value); }

  bool Finish() {
    Flush();
    return !failed_;
  }

  static constexpr size_t kRoom = 256;  // more than any number, short text or record needs

 private:
  void Flush() {
    if (used_ > 0 && std::fwrite(buffer_, 1, used_, out_) != used_) failed_ = true;
    used_ = 0;
  }

  static constexpr size_t kBufferBytes = 64 * 1024;
  std::FILE* out_;
  char buffer_[kBufferBytes];
  size_t used_ = 0;
  bool failed_ = false;
  JsonDoubleWriter doubles_;
};

void WriteString(JsonWriter& out, const char* text) {
  if (text == nullptr) return out.Text("null", 4);
  out.Char('"');
  for (const char c : AnsiTextToUtf8(text, std::strlen(text))) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out.Char('\\');
      out.Char(c);
    } else if (u < 0x20) {
      const char* hex = "0123456789abcdef";
      const char escape[] = {'\\', 'u', '0', '0', hex[u >> 4], hex[u & 15]};
      out.Text(escape, sizeof escape);
    } else {
      out.Char(c);
    }
  }
  out.Char('"');
}

// Copies a piece of literal text, such as a field's name and separators, to `at`.
template <size_t N>
char* Put(char* at, const char (&text)[N]) {
  return static_cast<char*>(std::memcpy(at, text, N - 1)) + (N - 1);
}

void WriteMeasures(JsonWriter& out, const CBMS& chart) {
  out.Text("  \"measures\": [");
  for (int m = 0; m < chart.nMeasures; ++m) {
    const BmsMeasure& measure = chart.pMeasures[m];
    char* at = out.Reserve(JsonWriter::kRoom);
    at = m == 0 ? Put(at, "\n    {") : Put(at, ",\n    {");
    at = out.Number(Put(at, "\"length\": "), measure.dLength);
    at = out.Number(Put(at, ", \"start\": "), measure.dStart);
    at = out.Number(Put(at, ", \"duration\": "), measure.dDuration);
    out.Commit(Put(at, "}"));
  }
  out.Text(chart.nMeasures > 0 ? "\n  ]" : "]");
}

// A field's text as it was last written. Records in time order mostly repeat their
// neighbour's measure, position, channel, time or value, so such a field is copied rather than
// formatted again; the copy is of the whole text buffer, which the record's room allows.
class LastText {
 public:
  template <typename Format>
  char* Write(char* at, uint64_t value, Format format) {
    if (length_ == 0 || value != value_) {
      value_ = value;
      length_ = static_cast<uint8_t>(format(text_) - text_);
    }
    std::memcpy(at, text_, sizeof text_);
    return at + length_;
  }

 private:
  uint64_t value_ = 0;
  uint8_t length_ = 0;  // 0: nothing written yet
  char text_[kJsonNumberMaxBytes] = {};
};

uint64_t BitsOf(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// Writes records, each in one piece of the buffer, remembering the last text of each field.
class RecordWriter {
 public:
  explicit RecordWriter(JsonWriter& out) : out_(out) {}

  void Write(const PlayRecord& r, bool first) {
    char* at = out_.Reserve(JsonWriter::kRoom);
    at = first ? Put(at, "\n    {\"measure\": ") : Put(at, ",\n    {\"measure\": ");
    at = Integer(measure_, at, r.nMeasure);
    at = Double(pos_, Put(at, ", \"pos\": "), r.dPos);
    at = Integer(channel_, Put(at, ", \"channel\": "), r.nChannel);
    at = Integer(time_, Put(at, ", \"time\": "), r.nTime);
    at = Double(value_, Put(at, ", \"value\": "), r.dValue);
    out_.Commit(Put(at, "}"));
  }

 private:
  static char* Integer(LastText& last, char* at, int32_t value) {
    return last.Write(at, static_cast<uint32_t>(value),
                      [value](char* text) { return WriteJsonInteger(text, value); });
  }
  char* Double(LastText& last, char* at, double value) {
    return last.Write(at, BitsOf(value),
                      [this, value](char* text) { return out_.Number(text, value); });
  }

  JsonWriter& out_;
  LastText measure_, pos_, channel_, time_, value_;
};

void WriteListName(JsonWriter& out, const char* name) {
  out.Text(",\n  \"");
  out.Text(name);
  out.Text("\": [");
}

constexpr int32_t kPrefetchAhead = 16;

// A play list as its builder would make it, read straight from the chart's sorted events.
void WriteEventList(JsonWriter& out, const char* name, const BmsEventList& list, bool tempo) {
  WriteListName(out, name);
  RecordWriter records(out);
  for (int32_t i = 0; i < list.nStored; ++i) {
    // The events lie in file order, so sorted order jumps about in memory: fetch ahead.
    if (i + kPrefetchAhead < list.nStored) __builtin_prefetch(list.ppSorted[i + kPrefetchAhead]);
    records.Write(PlayRecordOfEvent(*list.ppSorted[i], tempo), i == 0);
  }
  out.Text(list.nStored > 0 ? "\n  ]" : "]");
}

void WriteBarList(JsonWriter& out, const CBMS& chart) {
  WriteListName(out, "bars");
  RecordWriter records(out);
  const int32_t count = chart.pMeasures != nullptr ? chart.nMeasures : 0;
  for (int32_t m = 0; m < count; ++m) records.Write(PlayRecordOfBar(m, chart.pMeasures[m]), m == 0);
  out.Text(count > 0 ? "\n  ]" : "]");
}

// Only for a chart with #RANDOM lines: the values that chose its branches.
void WriteRandomValues(JsonWriter& out, const CBMS& chart) {
  if (chart.nRandomCount == 0) return;
  out.Text("  \"random\": [");
  for (int32_t i = 0; i < chart.nRandomCount; ++i) {
    if (i > 0) out.Text(", ");
    out.Number(chart.nRandomValues[i]);
  }
  out.Text("],\n");
}

// Only for a chart with stops, so that every other chart is written as it always was.
void WriteStopList(JsonWriter& out, const CBMS& chart) {
  if (chart.nStopsStored == 0) return;
  WriteListName(out, "stops");
  RecordWriter records(out);
  for (int32_t i = 0; i < chart.nStopsStored; ++i) records.Write(PlayRecordOfStop(chart.pStops[i]), i == 0);
  out.Text("\n  ]");
}

// Only for a chart with long notes: each on one line, its head's measure, position, channel and
// time, then its tail's.
void WriteLongNotes(JsonWriter& out, const CBMS& chart) {
  if (chart.nLongNotes == 0) return;
  WriteListName(out, "long_notes");
  for (int32_t i = 0; i < chart.nLongNotes; ++i) {
    const PlayRecord head = PlayRecordOfLongHead(chart.pLongNotes[i]);
    const PlayRecord tail = PlayRecordOfLongTail(chart.pLongNotes[i]);
    char* at = out.Reserve(JsonWriter::kRoom);
    at = i == 0 ? Put(at, "\n    {\"measure\": ") : Put(at, ",\n    {\"measure\": ");
    at = WriteJsonInteger(at, head.nMeasure);
    at = out.Number(Put(at, ", \"pos\": "), head.dPos);
    at = WriteJsonInteger(Put(at, ", \"channel\": "), head.nChannel);
    at = WriteJsonInteger(Put(at, ", \"time\": "), head.nTime);
    at = WriteJsonInteger(Put(at, ", \"tail_measure\": "), tail.nMeasure);
    at = out.Number(Put(at, ", \"tail_pos\": "), tail.dPos);
    at = WriteJsonInteger(Put(at, ", \"tail_channel\": "), tail.nChannel);
    at = WriteJsonInteger(Put(at, ", \"tail_time\": "), tail.nTime);
    out.Commit(Put(at, "}"));
  }
  out.Text("\n  ]");
}

void WriteHeader(JsonWriter& out, const CBMS& chart) {
  const struct {
    const char* name;
    const char* text;
  } texts[] = {{"title", chart.pszTitle}, {"artist", chart.pszArtist}, {"genre", chart.pszGenre}};
  for (const auto& t : texts) {
    out.Text("  \"");
    out.Text(t.name);
    out.Text("\": ");
    WriteString(out, t.text);
    out.Text(",\n");
  }
  const struct {
    const char* name;
    double value;
  } numbers[] = {{"player", double(chart.nPlayer)},       {"bpm", chart.dBpm},
                 {"playlevel", double(chart.nPlayLevel)}, {"rank", double(chart.nRank)},
                 {"volwav", double(chart.nVolWav)},       {"total", double(chart.nTotal)}};
  for (const auto& n : numbers) {
    out.Text("  \"");
    out.Text(n.name);
    out.Text("\": ");
    out.Number(n.value);
    out.Text(",\n");
  }
  WriteRandomValues(out, chart);
}

}  // namespace

bool WriteChartJson(const CBMS& chart, std::FILE* out) {
  // Some 64 KB: on the heap, so that the caller's stack need not hold it.
  auto writer = std::make_unique<JsonWriter>(out);
  writer->Text("{\n");
  WriteHeader(*writer, chart);
  WriteMeasures(*writer, chart);
  WriteEventList(*writer, "bgm", chart.bgmList, false);
  WriteEventList(*writer, "bga", chart.bgaList, false);
  WriteEventList(*writer, "key", chart.keyList, false);
  WriteEventList(*writer, "bpm_changes", chart.bpmList, true);
  WriteBarList(*writer, chart);
  WriteStopList(*writer, chart);
  WriteLongNotes(*writer, chart);
  writer->Text("\n}\n");
  return writer->Finish();
}
