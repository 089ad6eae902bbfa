// The keyword table, grouped by first letter, and the look-up through each letter's group.
#include "chart/loader/header_keywords.h"

#include <cstddef>

#include "chart/text_helpers.h"

namespace {

constexpr uint8_t TextLength(const char* text) {
  uint8_t length = 0;
  while (text[length] != '\0') ++length;
  return length;
}

struct KeywordText {
  constexpr KeywordText(const char* upperCase, HeaderKeyword k)
      : text(upperCase), keyword(k), length(TextLength(upperCase)) {}
  const char* text;
  HeaderKeyword keyword;
  uint8_t length;
};

// A letter's texts lie together; within a group, a text comes before any text that begins it
// (ELSEIF before ELSE).
constexpr KeywordText kKeywords[] = {
    {"ARTIST ", HeaderKeyword::kArtist},
    {"BMP", HeaderKeyword::kBmp},
    {"BGA", HeaderKeyword::kBga},
    {"BPM", HeaderKeyword::kBpm},
    {"ELSEIF", HeaderKeyword::kElseIf},
    {"ELSE", HeaderKeyword::kElse},
    {"ENDIF", HeaderKeyword::kEndIf},
    {"END IF", HeaderKeyword::kEndIf},
    {"ENDRANDOM", HeaderKeyword::kEndRandom},
    {"GENRE ", HeaderKeyword::kGenre},
    {"IF", HeaderKeyword::kIf},
    {"LNOBJ ", HeaderKeyword::kLnObj},
    {"PATH_WAV", HeaderKeyword::kPathWav},
    {"PLAYER ", HeaderKeyword::kPlayer},
    {"PLAYLEVEL ", HeaderKeyword::kPlayLevel},
    {"RANDOM", HeaderKeyword::kRandom},
    {"RANK ", HeaderKeyword::kRank},
    {"SETRANDOM", HeaderKeyword::kSetRandom},
    {"STOP", HeaderKeyword::kStop},
    {"TITLE ", HeaderKeyword::kTitle},
    {"TOTAL ", HeaderKeyword::kTotal},
    {"VOLWAV ", HeaderKeyword::kVolWav},
    {"WAV", HeaderKeyword::kWav},
};
constexpr int kKeywordCount = static_cast<int>(sizeof kKeywords / sizeof kKeywords[0]);

constexpr int kLetters = 26;

// Where each letter's group lies in kKeywords: from first[letter] up to first[letter + 1].
struct LetterGroups {
  int first[kLetters + 1] = {};
  constexpr LetterGroups() {
    for (int letter = 0, k = 0; letter <= kLetters; ++letter) {
      first[letter] = k;
      while (k < kKeywordCount && kKeywords[k].text[0] - 'A' == letter) ++k;
    }
  }
};
constexpr LetterGroups kGroups;
static_assert(kGroups.first[kLetters] == kKeywordCount, "the table is in letter order");

}  // namespace

HeaderKeywordMatch FindHeaderKeyword(const char* line) {
  const int letter = ToUpper(line[1]) - 'A';
  if (letter < 0 || letter >= kLetters) return {HeaderKeyword::kNone, 0};
  for (int k = kGroups.first[letter]; k < kGroups.first[letter + 1]; ++k) {
    if (StartsWithNoCase(line + 2, kKeywords[k].text + 1)) {
      return {kKeywords[k].keyword, kKeywords[k].length};
    }
  }
  return {HeaderKeyword::kNone, 0};
}
