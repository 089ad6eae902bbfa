// The keywords of a chart's # commands that are not channel lines, and which of them begins a
// header line. A line is looked up once and the answer serves the control commands
// (control_flow.h) and both passes' commands (header_commands.h): the keywords that could begin
// it are those of its first letter, a few at most, instead of the thirty of every table.
#pragma once

#include <cstdint>

enum class HeaderKeyword : uint8_t {
  kNone,
  // Control commands: which lines are read.
  kRandom, kSetRandom, kIf, kElseIf, kElse, kEndIf, kEndRandom,
  // Counting pass: the resource definitions.
  kWav, kBmp, kBga, kStop, kPathWav,
  // Storing pass: the header values.
  kTitle, kArtist, kGenre, kBpm, kPlayer, kPlayLevel, kRank, kVolWav, kTotal, kLnObj,
};

inline bool IsControlKeyword(HeaderKeyword k) {
  return k >= HeaderKeyword::kRandom && k <= HeaderKeyword::kEndRandom;
}
inline bool IsCountingKeyword(HeaderKeyword k) {
  return k >= HeaderKeyword::kWav && k <= HeaderKeyword::kPathWav;
}
inline bool IsStoringKeyword(HeaderKeyword k) { return k >= HeaderKeyword::kTitle; }

struct HeaderKeywordMatch {
  HeaderKeyword keyword;
  uint8_t length;  // characters of the keyword's text, which begin the line after its '#'
};

// The keyword whose text begins a zero-terminated line after its '#', letters compared
// case-insensitively; kNone (length 0) when none does. Where two texts begin it ("#ELSEIF"
// begins with ELSE too), the longer one decides, and "END IF" is ENDIF's other spelling. Some
// texts hold the blank after the keyword ("TITLE ", "RANK "), so "#TITLEX" is no title.
HeaderKeywordMatch FindHeaderKeyword(const char* line);
