// The per-chart encoding decision (detector, fallback, VELMORA_ENCODING) and the conversion of
// the ANSI code page's texts for showing, with broken and mixed bytes.
#include <gtest/gtest.h>

#include <string>

#include "platform/kernel32/kernel32.h"
#include "platform/kernel32/text_encoding.h"
#include "tests/support/chart_text_samples.h"

namespace {

// The decision over a whole text in one call, the yardstick for the detector that is fed in
// pieces.
UINT Detect(const std::string& text) { return DetectTextCodePage(text.data(), text.size()); }

TEST(TextEncoding, DecidesEachSampleChartsEncoding) {
  // No choice of encoding is in force here, so that the detector's own answer is tested; a
  // recognised name in VELMORA_ENCODING would replace it.
  ScopedEncodingOverride none(nullptr);
  for (const ChartTextSample& sample : ChartTextSamples()) {
    EXPECT_EQ(Detect(sample.Chart()), sample.codePage) << sample.name;
  }
}

// A chart read in pieces that end at line ends is judged as the whole text is.
TEST(TextEncoding, TextInPiecesIsDecidedAsTheWholeText) {
  ScopedEncodingOverride none(nullptr);
  for (const ChartTextSample& sample : ChartTextSamples()) {
    // The added title has no line end, so the loop below leaves it for the last Add. In a chart of
    // another code page it also mixes in CP932 bytes; the test asks only that both ways decide
    // alike.
    const std::string text = sample.Chart() + "#TITLE " + EncodeText("曲名", "CP932");
    for (const size_t linesPerPiece : {1, 2, 5}) {
      TextCodePageDetector detector;
      size_t start = 0;
      for (size_t lines = 0, end = 0; end < text.size(); ++end) {
        if (text[end] == '\n' && ++lines % linesPerPiece == 0) {
          detector.Add(text.data() + start, end + 1 - start);
          start = end + 1;
        }
      }
      detector.Add(text.data() + start, text.size() - start);
      EXPECT_EQ(detector.Decide(), Detect(text)) << sample.name << ", " << linesPerPiece;
    }
  }
}

// The scan for bytes outside ASCII goes many bytes a step: one such character anywhere in a
// long ASCII text, at every offset into a step and across steps, is still found.
TEST(TextEncoding, OneCharacterOutsideAsciiIsFoundWhereverItLies) {
  ScopedEncodingOverride none(nullptr);
  const std::string ascii(300, 'a');
  for (size_t at = 0; at + 1 < ascii.size(); ++at) {
    const std::string text = ascii.substr(0, at) + "\xC3\xA9" + ascii.substr(at);
    EXPECT_EQ(Detect(text), kCodePageUtf8) << "at " << at;
  }
}

TEST(TextEncoding, FallsBackToCp932WhereTheBytesDoNotDecide) {
  ScopedEncodingOverride none(nullptr);
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"ASCII only", "#TITLE Song\r\n#00111:01\r\n"},
      {"nothing", ""},
      {"Latin-1", "#TITLE caf\xE9\r\n#ARTIST na\xEFve\r\n"},
      {"bytes no code page decodes", "#TITLE \x80\xFF\x80\xFF\r\n#ARTIST \xFF\xFE\r\n"},
      {"UTF-8 but for one line", "#TITLE " + std::string("曲名") + "\r\n#ARTIST \xFF\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Detect(c.text), kCodePageJapanese) << c.name;
}

TEST(TextEncoding, TheUsersChoiceOverridesTheDetector) {
  // The index relies on the order of the samples: the third one has to stay the Korean chart.
  const std::string korean = ChartTextSamples()[2].Chart();
  struct Case {
    const char* value;
    UINT expected;
  } cases[] = {
      {"cp932", kCodePageJapanese}, {"Shift_JIS", kCodePageJapanese}, {"UTF-8", kCodePageUtf8},
      {"utf8", kCodePageUtf8},      {"gbk", kCodePageChinese},        {"big5", kCodePageTaiwan},
      {"EUC-KR", kCodePageKorean},  {"klingon", kCodePageKorean},     {"", kCodePageKorean},
  };
  // The detector's answer for this chart differs from the CP932 fallback, so an unknown name that
  // led to the fallback would show.
  for (const Case& c : cases) {
    ScopedEncodingOverride choice(c.value);
    EXPECT_EQ(Detect(korean), c.expected) << "VELMORA_ENCODING=" << c.value
                                          << " (unknown or empty: the detector decides)";
  }
}

TEST(TextEncoding, TheChartsCodePageBecomesTheAnsiCodePage) {
  ScopedEncodingOverride none(nullptr);
  const std::string korean = ChartTextSamples()[2].Chart();
  // The call both returns the code page and makes it the process's own. AnsiTextToUtf8 takes no
  // code page, so the title below is readable only after this.
  EXPECT_EQ(SetAnsiCodePageFromText(korean.data(), korean.size()), kCodePageKorean);
  EXPECT_EQ(GetACP(), kCodePageKorean);
  const std::string title = EncodeText("별의 노래", "CP949");
  EXPECT_EQ(AnsiTextToUtf8(title.data(), title.size()), "별의 노래");
  // An empty text brings CP932 back, so the Korean code page does not stay for later tests.
  EXPECT_EQ(SetAnsiCodePageFromText("", 0), kCodePageJapanese);
}

// Each code page shows what it can read and U+FFFD for every byte it cannot: never nothing.
TEST(TextEncoding, BrokenAndMixedTextsShowReplacementCharacters) {
  // The bytes 83 5C show how the code page matters: CP932 reads them as one katakana, while in
  // UTF-8 the 83 is a stray byte and the 5C a plain backslash.
  struct Case {
    const char* encoding;
    std::string text;
    std::string expected;
  } cases[] = {
      {"cp932", "\x83\x5C\x83", "ソ\uFFFD"},  // cut after a lead byte
      {"cp932", "\x80", "\uFFFD"},
      {"cp932", "A\xFD\xFE\xFF" "B", "A\uFFFD\uFFFD\uFFFDB"},
      {"cp949", "\xB3\xEB\xB7", "노\uFFFD"},
      {"cp949", "\xFF" "abc", "\uFFFDabc"},
      {"utf-8", "\x83\x5C" "caf\xC3\xA9", "\uFFFD\\café"},  // Shift-JIS in a UTF-8 chart
      {"utf-8", "\xE6\x9B", "\uFFFD\uFFFD"},
      {"cp932", "caf\xC3\xA9", "café"},  // valid UTF-8 stays as it is
  };
  for (const Case& c : cases) {
    ScopedEncodingOverride choice(c.encoding);
    // The override picks the code page here, so a broken text cannot lead the detector elsewhere.
    SetAnsiCodePageFromText(c.text.data(), c.text.size());
    EXPECT_EQ(AnsiTextToUtf8(c.text.data(), c.text.size()), c.expected) << c.encoding;
  }
  SetAnsiCodePageFromText("", 0);
}

}  // namespace
