// What each command of the two passes does. Positions count from the
// '#' as 0.
#include "chart/loader/header_commands.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "chart/chart.h"
#include "chart/text_helpers.h"
#include "chart/timing.h"

namespace {

// What a command works on: the chart, the load's state and its line (positions from the '#').
struct Command {
  CBMS& chart;
  ChartLoadState& state;
  const char* line;
  size_t length;
};

struct HeaderCommand {
  HeaderKeyword keyword;
  size_t minLength;  // shortest line that the command takes
  void (*apply)(const Command& command);
};

void SetText(char*& field, const char* text) {
  const size_t bytes = std::strlen(text) + 1;
  char* copy = new (std::nothrow) char[bytes];
  if (copy == nullptr) return;
  std::memcpy(copy, text, bytes);
  delete[] field;
  field = copy;
}

// A later line of the same command overrides an earlier one only with a usable tempo.
void SetBpm(double& field, double bpm) {
  if (IsUsableBpm(bpm)) field = bpm;
}

// The character at the position as a signed byte, less '0'.
int32_t CharacterValue(char c) { return static_cast<signed char>(c) - '0'; }

// #WAVxx name and #BMPxx name: the id at 4-5, a blank at 6, the file name from 7.
void DefinePath(IdTable<CBMS::ChartPath>& table, int firstId, const ChartLoadState& state,
                const char* line) {
  const int id = ParseObjectId(line + 4);
  if (line[6] != ' ' || id < firstId) return;
  JoinPath(state.resourceDirectory, line + 7, table.Define(id));
}

// #BGAxx yy l t r b x y: six integers from position 10, each after the next blank at or after
// the start of the one before; those not there stay 0.
void DefineBga(CBMS& chart, const char* line) {
  if (line[6] != ' ') return;
  int32_t values[6] = {};
  const char* p = line + 10;
  for (int i = 0; i < 6; ++i) {
    if (i > 0) {
      const char* blank = std::strchr(p, ' ');
      if (blank == nullptr) break;
      p = blank + 1;
    }
    values[i] = ReadInteger(p);
  }
  BgaDef& def = chart.bgaDefs.Define(ParseBase36Id(line + 4));
  def.nSrcLeft = std::max(values[0], 0);
  def.nSrcTop = std::max(values[1], 0);
  // The cut is at most the 256 x 256 image area; wider in int64 so that no extreme value wraps.
  def.nSrcRight = static_cast<int32_t>(std::min<int64_t>(values[2], int64_t{def.nSrcLeft} + 256));
  def.nSrcBottom = static_cast<int32_t>(std::min<int64_t>(values[3], int64_t{def.nSrcTop} + 256));
  def.nDstX = values[4];
  def.nDstY = values[5];
  def.nBmp = ParseObjectId(line + 7);
}

// #BPMxx n sets a table value (id 00 is none); otherwise #BPM n sets the initial tempo.
void DefineBpm(CBMS& chart, const char* line, size_t length) {
  if (length >= 8 && IsBase36Digit(line[4]) && IsBase36Digit(line[5])) {
    const int id = ParseObjectId(line + 4);
    const double bpm = ReadNumber(line + 7);
    if (id > 0 && IsUsableBpm(bpm)) chart.dBpmTable.Define(id) = bpm;
    return;
  }
  SetBpm(chart.dBpm, ReadNumber(line + 5));
}

// #STOPxx n: the id at 5-6, a blank at 7, the length from 8 in 192nds of a whole note. Ids
// from 01 on; a length that is not above 0 defines nothing, a later line for the id wins.
void DefineStop(CBMS& chart, const char* line) {
  const int id = ParseBase36Id(line + 5);
  const double length = ReadNumber(line + 8);
  if (line[7] != ' ' || id == 0 || !IsUsableStopLength(length)) return;
  chart.dStopTable.Define(id) = length;
}

// Of the passes' keywords (header_keywords.h), the counting pass's first, then the storing pass's.
const HeaderCommand kCommands[] = {
    {HeaderKeyword::kWav, 8, [](const Command& c) { DefinePath(c.chart.szWavPath, 1, c.state, c.line); }},
    {HeaderKeyword::kBmp, 8, [](const Command& c) { DefinePath(c.chart.szBmpPath, 0, c.state, c.line); }},
    {HeaderKeyword::kBga, 22, [](const Command& c) { DefineBga(c.chart, c.line); }},
    {HeaderKeyword::kStop, 9, [](const Command& c) { DefineStop(c.chart, c.line); }},
    {HeaderKeyword::kPathWav, 12, [](const Command& c) { c.state.resourceDirectory = c.line + 10; }},
    {HeaderKeyword::kTitle, 8, [](const Command& c) { SetText(c.chart.pszTitle, c.line + 7); }},
    {HeaderKeyword::kArtist, 9, [](const Command& c) { SetText(c.chart.pszArtist, c.line + 8); }},
    {HeaderKeyword::kGenre, 8, [](const Command& c) { SetText(c.chart.pszGenre, c.line + 7); }},
    {HeaderKeyword::kBpm, 6, [](const Command& c) { DefineBpm(c.chart, c.line, c.length); }},
    {HeaderKeyword::kPlayer, 9, [](const Command& c) { c.chart.nPlayer = CharacterValue(c.line[8]); }},
    {HeaderKeyword::kPlayLevel, 12, [](const Command& c) { c.chart.nPlayLevel = ReadInteger(c.line + 11); }},
    {HeaderKeyword::kRank, 7, [](const Command& c) { c.chart.nRank = CharacterValue(c.line[6]); }},
    {HeaderKeyword::kVolWav, 9, [](const Command& c) { c.chart.nVolWav = ReadInteger(c.line + 8); }},
    {HeaderKeyword::kTotal, 8, [](const Command& c) { c.chart.nTotal = ReadInteger(c.line + 7); }},
    {HeaderKeyword::kLnObj, 9, [](const Command& c) { c.chart.nLnObj = ParseObjectId(c.line + 7); }},
};

void RunCommand(HeaderKeyword keyword, CBMS& chart, ChartLoadState& state, const char* line,
                size_t length) {
  for (const HeaderCommand& command : kCommands) {
    if (command.keyword != keyword) continue;
    if (length >= command.minLength) command.apply(Command{chart, state, line, length});
    return;
  }
}

}  // namespace

void RunCountingCommand(CBMS& chart, ChartLoadState& state, HeaderKeyword keyword,
                        const char* line, size_t length) {
  if (IsCountingKeyword(keyword)) RunCommand(keyword, chart, state, line, length);
}

void RunStoringCommand(CBMS& chart, ChartLoadState& state, HeaderKeyword keyword,
                       const char* line, size_t length) {
  if (IsStoringKeyword(keyword)) RunCommand(keyword, chart, state, line, length);
}
