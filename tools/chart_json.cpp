// Writing a compiled chart as JSON: one line per header value, measure and play record.
#include "tools/chart_json.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "chart/chart.h"
#include "platform/kernel32/text_encoding.h"

namespace {

void AppendString(std::string& out, const char* text) {
  if (text == nullptr) {
    out += "null";
    return;
  }
  out += '"';
  for (const char c : AnsiTextToUtf8(text, std::strlen(text))) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", u);
      out += escape;
    } else {
      out += c;
    }
  }
  out += '"';
}

// The shortest text that reads back as the same double.
void AppendNumber(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  char text[32];
  const std::to_chars_result result = std::to_chars(text, text + sizeof text, value);
  out.append(text, result.ptr);
}

void AppendField(std::string& out, const char* name, bool first = false) {
  out += first ? "" : ", ";
  out += '"';
  out += name;
  out += "\": ";
}

void AppendMeasures(std::string& out, const CBMS& chart) {
  out += "  \"measures\": [";
  for (int m = 0; m < chart.nMeasures; ++m) {
    const BmsMeasure& measure = chart.pMeasures[m];
    out += m == 0 ? "\n    {" : ",\n    {";
    AppendField(out, "length", true);
    AppendNumber(out, measure.dLength);
    AppendField(out, "start");
    AppendNumber(out, measure.dStart);
    AppendField(out, "duration");
    AppendNumber(out, measure.dDuration);
    out += '}';
  }
  out += chart.nMeasures > 0 ? "\n  ]" : "]";
}

using PlayListBuilder = void (CBMS::*)(PlayRecord**, int*) const;

void AppendPlayList(std::string& out, const CBMS& chart, const char* name, PlayListBuilder build) {
  PlayRecord* records = nullptr;
  int count = 0;
  (chart.*build)(&records, &count);
  out += ",\n  \"";
  out += name;
  out += "\": [";
  for (int i = 0; i < count; ++i) {
    const PlayRecord& r = records[i];
    out += i == 0 ? "\n    {" : ",\n    {";
    AppendField(out, "measure", true);
    out += std::to_string(r.nMeasure);
    AppendField(out, "pos");
    AppendNumber(out, r.dPos);
    AppendField(out, "channel");
    out += std::to_string(r.nChannel);
    AppendField(out, "time");
    out += std::to_string(r.nTime);
    AppendField(out, "value");
    AppendNumber(out, r.dValue);
    out += '}';
  }
  out += count > 0 ? "\n  ]" : "]";
  CBMS::FreePlayList(&records, &count);
}

void AppendHeader(std::string& out, const CBMS& chart) {
  const struct {
    const char* name;
    const char* text;
  } texts[] = {{"title", chart.pszTitle}, {"artist", chart.pszArtist}, {"genre", chart.pszGenre}};
  for (const auto& t : texts) {
    out += "  \"";
    out += t.name;
    out += "\": ";
    AppendString(out, t.text);
    out += ",\n";
  }
  const struct {
    const char* name;
    double value;
  } numbers[] = {{"player", double(chart.nPlayer)},       {"bpm", chart.dBpm},
                 {"playlevel", double(chart.nPlayLevel)}, {"rank", double(chart.nRank)},
                 {"volwav", double(chart.nVolWav)},       {"total", double(chart.nTotal)}};
  for (const auto& n : numbers) {
    out += "  \"";
    out += n.name;
    out += "\": ";
    AppendNumber(out, n.value);
    out += ",\n";
  }
}

}  // namespace

std::string ChartToJson(const CBMS& chart) {
  std::string out = "{\n";
  AppendHeader(out, chart);
  AppendMeasures(out, chart);
  AppendPlayList(out, chart, "bgm", &CBMS::GetBgmPlayList);
  AppendPlayList(out, chart, "bga", &CBMS::GetBgaPlayList);
  AppendPlayList(out, chart, "key", &CBMS::GetKeyPlayList);
  AppendPlayList(out, chart, "bpm_changes", &CBMS::GetBpmPlayList);
  AppendPlayList(out, chart, "bars", &CBMS::GetBarPlayList);
  out += "\n}\n";
  return out;
}
