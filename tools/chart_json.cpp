// Writing a compiled chart as JSON: one line per header value, measure and play record,
// gathered in a fixed buffer and written out whenever it fills.
#include "tools/chart_json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "chart/chart.h"
#include "platform/kernel32/text_encoding.h"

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

  // The shortest text that reads back as the same double.
  void Number(double value) {
    if (!std::isfinite(value)) return Text("null", 4);
    char* at = Reserve(kRoom);
    Commit(std::to_chars(at, at + kRoom, value).ptr);
  }
  void Integer(int32_t value) {
    char* at = Reserve(kRoom);
    Commit(std::to_chars(at, at + kRoom, value).ptr);
  }

  bool Finish() {
    Flush();
    return !failed_;
  }

  static constexpr size_t kRoom = 64;  // more than any number or short text needs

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
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", u);
      out.Text(escape);
    } else {
      out.Char(c);
    }
  }
  out.Char('"');
}

// What goes before a field's value, written as one piece: `"name": `, after `, ` but for the
// first field of an object.
template <size_t N>
void WriteField(JsonWriter& out, const char (&prefix)[N]) {
  out.Text(prefix, N - 1);
}

void WriteMeasures(JsonWriter& out, const CBMS& chart) {
  out.Text("  \"measures\": [");
  for (int m = 0; m < chart.nMeasures; ++m) {
    const BmsMeasure& measure = chart.pMeasures[m];
    out.Text(m == 0 ? "\n    {" : ",\n    {");
    WriteField(out, "\"length\": ");
    out.Number(measure.dLength);
    WriteField(out, ", \"start\": ");
    out.Number(measure.dStart);
    WriteField(out, ", \"duration\": ");
    out.Number(measure.dDuration);
    out.Char('}');
  }
  out.Text(chart.nMeasures > 0 ? "\n  ]" : "]");
}

void WriteRecord(JsonWriter& out, const PlayRecord& r) {
  WriteField(out, "\"measure\": ");
  out.Integer(r.nMeasure);
  WriteField(out, ", \"pos\": ");
  out.Number(r.dPos);
  WriteField(out, ", \"channel\": ");
  out.Integer(r.nChannel);
  WriteField(out, ", \"time\": ");
  out.Integer(r.nTime);
  WriteField(out, ", \"value\": ");
  out.Number(r.dValue);
}

using PlayListBuilder = void (CBMS::*)(PlayRecord**, int*) const;

void WritePlayList(JsonWriter& out, const CBMS& chart, const char* name, PlayListBuilder build) {
  PlayRecord* records = nullptr;
  int count = 0;
  (chart.*build)(&records, &count);
  out.Text(",\n  \"");
  out.Text(name);
  out.Text("\": [");
  for (int i = 0; i < count; ++i) {
    out.Text(i == 0 ? "\n    {" : ",\n    {");
    WriteRecord(out, records[i]);
    out.Char('}');
  }
  out.Text(count > 0 ? "\n  ]" : "]");
  CBMS::FreePlayList(&records, &count);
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
}

}  // namespace

bool WriteChartJson(const CBMS& chart, std::FILE* out) {
  // Some 64 KB: on the heap, so that the caller's stack need not hold it.
  auto writer = std::make_unique<JsonWriter>(out);
  writer->Text("{\n");
  WriteHeader(*writer, chart);
  WriteMeasures(*writer, chart);
  WritePlayList(*writer, chart, "bgm", &CBMS::GetBgmPlayList);
  WritePlayList(*writer, chart, "bga", &CBMS::GetBgaPlayList);
  WritePlayList(*writer, chart, "key", &CBMS::GetKeyPlayList);
  WritePlayList(*writer, chart, "bpm_changes", &CBMS::GetBpmPlayList);
  WritePlayList(*writer, chart, "bars", &CBMS::GetBarPlayList);
  writer->Text("\n}\n");
  return writer->Finish();
}
