// Charts in their authors' encodings: the chart keeps its bytes, its encoding becomes the
// process's, and the sounds it names are found under their UTF-8 names.
#include <gtest/gtest.h>

#include <string>

#include "platform/kernel32/file_names.h"
#include "platform/kernel32/kernel32.h"
#include "platform/kernel32/text_encoding.h"
#include "tests/chart/chart_fixture.h"
#include "tests/support/chart_text_samples.h"
#include "tests/support/log_capture.h"

namespace {

TEST(ChartEncoding, SampleChartsKeepTheirBytesAndFindTheirFiles) {
  ScopedEncodingOverride none(nullptr);
  for (const ChartTextSample& sample : ChartTextSamples()) {
    SCOPED_TRACE(sample.name);
    ChartFixture f;
    f.dir.Write(sample.FileOnDisk(), "RIFF");
    LogCapture log;
    ASSERT_GT(f.Load(sample.Chart()), 0);
    EXPECT_EQ(log.text().find("Open Error"), std::string::npos) << "the sound file was opened";
    EXPECT_EQ(GetACP(), sample.codePage);
    ASSERT_NE(f.chart->pszTitle, nullptr);
    EXPECT_EQ(std::string(f.chart->pszTitle), sample.Encoded(sample.title));
    std::string resolved;
    EXPECT_TRUE(ResolveFileName(f.chart->szWavPath[1], resolved)) << f.chart->szWavPath[1];
    EXPECT_EQ(resolved, f.dir.path().string() + "/" + sample.FileOnDisk());
  }
}

// The encoding is decided from the whole text, though it is read in pieces: wherever the
// non-ASCII bytes lie (a late piece, after a TAB, a line that is no command), the chart gets
// the code page that its whole text would give.
TEST(ChartEncoding, IsDecidedFromEveryPieceOfTheText) {
  ScopedEncodingOverride none(nullptr);
  std::string filler;
  while (filler.size() < 300 * 1024) filler += "#00111:01000100010001000100010001000100\r\n";
  for (const ChartTextSample& sample : ChartTextSamples()) {
    const std::string text = sample.Encoded(sample.title);
    const std::string cases[] = {
        filler + sample.Chart(),
        filler + "#TITLE Song\t" + text + "\r\n" + filler,
        "#TITLE Song\r\n" + filler + "*" + text + "\r\n#00211:01\r\n",
        filler + "#00311:01" + text + "\r\n",
    };
    for (const std::string& chart : cases) {
      SCOPED_TRACE(sample.name);
      ChartFixture f;
      ASSERT_GT(f.Load(chart), 0);
      EXPECT_EQ(GetACP(), DetectTextCodePage(chart.data(), chart.size()));
    }
  }
}

// A UTF-8 chart saved with a byte-order mark keeps its first line, whatever it holds, and is
// read as UTF-8; the mark is no part of the text.
TEST(ChartEncoding, AByteOrderMarkHidesNoLine) {
  ScopedEncodingOverride none(nullptr);
  for (const std::string& first : {std::string("#PLAYER 3"), std::string("#TITLE ソング")}) {
    SCOPED_TRACE(first);
    ChartFixture f;
    ASSERT_GT(f.Load("\xEF\xBB\xBF" + first + "\r\n#GENRE 전자\r\n#00111:01\r\n"), 0);
    EXPECT_EQ(GetACP(), kCodePageUtf8);
    if (first[1] == 'P') {
      EXPECT_EQ(f.chart->nPlayer, 3);
    } else {
      ASSERT_NE(f.chart->pszTitle, nullptr);
      EXPECT_EQ(std::string(f.chart->pszTitle), "ソング");
    }
  }
}

}  // namespace
