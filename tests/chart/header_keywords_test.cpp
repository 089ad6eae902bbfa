// Which keyword begins a header line: each command's in any case, the longer of two that both
// begin it, and lines that begin with none.
#include <gtest/gtest.h>

#include "chart/loader/header_keywords.h"

namespace {

// `length` leaves out the '#' but counts a space that belongs to the keyword: "#END IF" gives 6,
// and "#TITLE x" gives 6 for five letters and the space. It is 0 when no keyword is found.
struct Case {
  const char* line;
  HeaderKeyword keyword;
  int length;  // of the keyword's text
};

TEST(HeaderKeywords, EachLineFindsTheKeywordThatBeginsIt) {
  using K = HeaderKeyword;
  // The space decides the near misses: "#TITLEX" and "#RANKING 2" find nothing because their
  // keywords end in one, while "#IFFY" still matches #IF. "#ELSEIF 2" must not stop at #ELSE.
  const Case cases[] = {
      {"#RANDOM 2", K::kRandom, 6},        {"#setrandom 1", K::kSetRandom, 9},
      {"#IF 1", K::kIf, 2},                {"#IFFY", K::kIf, 2},
      {"#ELSEIF 2", K::kElseIf, 6},        {"#ElSe", K::kElse, 4},
      {"#ENDIF", K::kEndIf, 5},            {"#END IF", K::kEndIf, 6},
      {"#ENDRANDOM", K::kEndRandom, 9},    {"#END", K::kNone, 0},
      {"#WAV01 a.wav", K::kWav, 3},        {"#bmp00 b.bmp", K::kBmp, 3},
      {"#BGA01 01 0 0 1 1 0 0", K::kBga, 3}, {"#STOP01 48", K::kStop, 4},
      {"#PATH_WAV dir", K::kPathWav, 8},   {"#PATHWAV dir", K::kNone, 0},
      {"#TITLE x", K::kTitle, 6},          {"#TITLEX", K::kNone, 0},
      {"#ARTIST x", K::kArtist, 7},        {"#genre x", K::kGenre, 6},
      {"#BPM 150", K::kBpm, 3},            {"#BPM01 180", K::kBpm, 3},
      {"#PLAYER 1", K::kPlayer, 7},        {"#PLAYLEVEL 3", K::kPlayLevel, 10},
      {"#RANK 2", K::kRank, 5},            {"#RANKING 2", K::kNone, 0},
      {"#VOLWAV 80", K::kVolWav, 7},       {"#TOTAL 300", K::kTotal, 6},
      {"#LNOBJ ZZ", K::kLnObj, 6},         {"#EXRANK01 2", K::kNone, 0},
      {"#I", K::kNone, 0},                 {"#", K::kNone, 0},
      {"#1TITLE x", K::kNone, 0},          {"#\xC9TITLE x", K::kNone, 0},
  };
  for (const Case& c : cases) {
    const HeaderKeywordMatch match = FindHeaderKeyword(c.line);
    EXPECT_EQ(match.keyword, c.keyword) << c.line;
    // The length is checked apart from the keyword because one keyword can have two spellings:
    // "#ENDIF" gives 5 and "#END IF" gives 6, both kEndIf.
    EXPECT_EQ(match.length, c.length) << c.line;
  }
}

}  // namespace
