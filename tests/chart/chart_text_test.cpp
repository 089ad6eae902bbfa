// The chart text read in pieces, through the buffer or through a view of the file: each piece
// ends at a line end, and the lines that come out of the pieces are those of the whole text,
// wherever the pieces happen to end.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>

#include <filesystem>
#include <string>
#include <vector>

#include "chart/loader/chart_file_reader.h"
#include "chart/loader/chart_lines.h"
#include "tests/support/file_leases.h"
#include "tests/support/temp_dir.h"

namespace {

// Texts whose line ends, TABs and underscores fall at every kind of place, some lines longer
// than any piece tried below.
std::vector<std::string> Texts() {
  const std::string longLine = "#00111:" + std::string(300, '1') + "_0\r\n";
  return {
      "",
      "#TITLE Song\r\n#00111:0101\r\n",
      "#TITLE Song\n#00111:0101",
      std::string("#TITLE Song\0#00111:0101\0\0#BPM 150", 33),
      "\r\n\n#TITLE Song\n\r\n\n\r\n#00111:0101\n\r#ARTIST x\r\n",
      "\r#TITLE Song\r\n#GENRE a\rb\r\n\r\r\n",
      "#TITLE Song\tmore\r\n#00211:01_01\t#00411:01\r\n#00211:0_1\r\n#00111:01__\r\r\n",
      "#A\n#BB\n#CCC\n#DDDDD\n#EEEEEE\n\n\n#FFFFFFF_\t_\n",
      longLine + "#BPM 120\r\n" + longLine + longLine,
      "\x01#TITLE \x02\x08\x0B x\r\n#00111:\x03\x04" "01\r\n",
      // Texts that end where a page of memory ends, so that a view has no byte after them.
      "#TITLE Song\n" + std::string("#00111:") + std::string(4096 - 19, '1'),
      std::string("#00111:") + std::string(8192 - 9, '1') + "\r\n",
  };
}

struct Line {
  std::string text;
  bool underscores;
  bool operator==(const Line& other) const {
    return text == other.text && underscores == other.underscores;
  }
};

std::vector<Line> LinesOfPieces(const std::vector<std::string>& pieces) {
  std::vector<Line> lines;
  ChartLineReader reader;
  for (const std::string& piece : pieces) {
    reader.Begin(piece.c_str(), piece.size());
    size_t length;
    while (const char* line = reader.Next(length)) {
      lines.push_back({std::string(line, length), reader.LineHasUnderscores()});
    }
  }
  return lines;
}

enum class Through { kBuffer, kView };

// A view is asked for from the first byte on; it is made where leases work.
std::vector<std::string> ReadPieces(const std::string& path, size_t pieceBytes, Through through) {
  std::vector<std::string> pieces;
  const bool viewed = through == Through::kView;
  ChartFileReader file(pieceBytes, viewed ? 0 : kViewedChartBytes);
  EXPECT_TRUE(file.Open(path.c_str()));
  const size_t total = std::filesystem::file_size(path);
  EXPECT_EQ(file.Viewed(), viewed && total > 0 && FileLeasesWork(path));
  size_t size, read = 0;
  while (const char* piece = file.Next(size)) {
    read += size;
    if (read == total || !file.Viewed()) {
      EXPECT_EQ(piece[size], '\0') << "a NUL after the last piece, and after every buffered one";
    }
    pieces.emplace_back(piece, size);
  }
  EXPECT_FALSE(file.Failed());
  return pieces;
}

TEST(ChartText, PiecesAreWholeLinesOfTheText) {
  TempDir dir;
  for (const std::string& text : Texts()) {
    const std::string path = dir.Write("chart.bme", text).string();
    for (const size_t pieceBytes : {1, 2, 3, 7, 16, 31, 64, 1000}) {
      for (const Through through : {Through::kBuffer, Through::kView}) {
        SCOPED_TRACE("piece of " + std::to_string(pieceBytes) + " bytes" +
                     (through == Through::kView ? " through a view" : "") + ", text " + text);
        const std::vector<std::string> pieces = ReadPieces(path, pieceBytes, through);
        std::string joined;
        for (size_t i = 0; i < pieces.size(); ++i) {
          EXPECT_FALSE(pieces[i].empty());
          if (i + 1 < pieces.size()) {
            EXPECT_EQ(pieces[i].back(), '\n') << "piece " << i;
          }
          joined += pieces[i];
        }
        EXPECT_EQ(joined, text);
      }
    }
  }
}

// The text whole in one piece is the reference: pieces of any size give the same lines, with
// the same underscores.
TEST(ChartText, LinesDoNotDependOnWherePiecesEnd) {
  TempDir dir;
  for (const std::string& text : Texts()) {
    const std::vector<Line> whole = LinesOfPieces({text});
    const std::string path = dir.Write("chart.bme", text).string();
    for (const size_t pieceBytes : {1, 2, 3, 7, 16, 31, 64}) {
      for (const Through through : {Through::kBuffer, Through::kView}) {
        EXPECT_EQ(LinesOfPieces(ReadPieces(path, pieceBytes, through)), whole)
            << "piece of " << pieceBytes << " bytes, view " << (through == Through::kView)
            << ", text " << text;
      }
    }
  }
  const std::vector<Line> lines = LinesOfPieces({Texts()[6]});
  const std::vector<Line> expected = {{"#TITLE Song", false},
                                      {"#00211:01_01", true},
                                      {"#00211:0_1", true},
                                      {"#00111:01__\r", true}};
  EXPECT_EQ(lines, expected) << "a TAB cuts the line; a CR stays unless an LF follows it";
}

// Another program opening the chart for writing while it is read through a view: the kernel
// announces that it will break the read lease, the rest of the text is read from the file, and
// the writer is let in then, not after the kernel's wait (45 s), with no page of the view lost.
TEST(ChartText, AnAnnouncedWriterMakesTheRestBeReadFromTheFile) {
  TempDir dir;
  std::string text;
  for (int i = 0; i < 4000; ++i) text += "#" + std::to_string(10000 + i) + ":0101\n";
  const std::string path = dir.Write("chart.bme", text).string();
  if (!FileLeasesWork(path)) GTEST_SKIP() << "no file leases here";
  ChartFileReader file(4096, 0);
  ASSERT_TRUE(file.Open(path.c_str()));
  ASSERT_TRUE(file.Viewed());
  size_t size;
  const char* piece = file.Next(size);
  ASSERT_NE(piece, nullptr);
  std::string read(piece, size);
  EXPECT_EQ(open(path.c_str(), O_WRONLY | O_NONBLOCK), -1) << "the lease holds the writer off";
  EXPECT_EQ(errno, EWOULDBLOCK);
  while ((piece = file.Next(size)) != nullptr) read.append(piece, size);
  EXPECT_FALSE(file.Viewed()) << "the view was left at the notice";
  EXPECT_EQ(read, text);
  const int writer = open(path.c_str(), O_WRONLY | O_NONBLOCK);
  EXPECT_GE(writer, 0) << "the writer gets in once the view is gone";
  if (writer >= 0) close(writer);
}

TEST(ChartText, RefusesWhatIsNoRegularFile) {
  TempDir dir;
  ChartFileReader missing;
  EXPECT_FALSE(missing.Open((dir.path() / "missing.bme").c_str()));
  ChartFileReader folder;
  EXPECT_FALSE(folder.Open(dir.path().c_str()));
}

// A line as long as the one before is first checked at that length: a byte that cuts it, ends
// it sooner or holds an underscore, anywhere in it, must give the lines of the slow walk, as
// reading the line by itself does, and one outside ASCII must still be seen.
TEST(ChartText, ALineAsLongAsTheOneBeforeIsReadAlike) {
  const std::string plain = "#00111:" + std::string(128, '1') + "\r\n";
  const std::string specials[] = {"_", "\t", std::string(1, '\0'), "\n", "\r", "\xC3"};
  for (const std::string& special : specials) {
    for (const size_t at : {0, 1, 6, 7, 31, 32, 33, 63, 64, 100, 127, 133, 134, 135}) {
      std::string odd = plain;
      odd.replace(at, 1, special);
      SCOPED_TRACE("byte " + std::to_string(static_cast<unsigned char>(special[0])) + " at " +
                   std::to_string(at));
      std::vector<Line> expected;
      for (const std::string& line : {plain, plain, odd, plain, plain}) {
        const std::vector<Line> alone = LinesOfPieces({line});
        expected.insert(expected.end(), alone.begin(), alone.end());
      }
      const std::string text = plain + plain + odd + plain + plain;
      EXPECT_EQ(LinesOfPieces({text}), expected);
      ChartLineReader reader;
      reader.Begin(text.c_str(), text.size());
      size_t length;
      while (reader.Next(length) != nullptr) {
      }
      EXPECT_EQ(reader.PieceHasNonAscii(), special == "\xC3");
    }
  }
}

}  // namespace
