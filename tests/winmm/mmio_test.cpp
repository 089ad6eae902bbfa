// Multimedia file I/O: walking RIFF chunks, chunk sizes bounded by parent and file, reads, seeks, refused arguments.
#include <gtest/gtest.h>

#include <string>

#include "platform/winmm/mmio.h"
#include "tests/support/riff.h"
#include "tests/support/temp_dir.h"

namespace {

// Writes small RIFF files into a temporary directory and walks them with the mmio calls. A walk
// descends into the RIFF chunk, searches for a chunk inside it, reads, and ascends to that chunk's
// end before searching for the next. The file position carries from call to call, so the order of
// the calls decides what is found. The fixture holds the open handle and the RIFF chunk's record,
// which later searches need as their parent.
const FOURCC kWave = mmioFOURCC('W', 'A', 'V', 'E');
const FOURCC kFmt = mmioFOURCC('f', 'm', 't', ' ');
const FOURCC kData = mmioFOURCC('d', 'a', 't', 'a');

class Mmio : public ::testing::Test {
 protected:
  // Each call rewrites the same file and replaces file_, so a test that opens several must close
  // the previous handle first.
  HMMIO Open(const std::string& bytes) {
    const std::string path = dir_.Write("sound.wav", bytes).string();
    file_ = mmioOpenA(path.c_str(), nullptr, MMIO_ALLOCBUF);
    return file_;
  }
  void TearDown() override {
    // Tests that close file_ themselves set it to null, which keeps this from closing the handle
    // twice.
    if (file_ != nullptr) mmioClose(file_, 0);
  }

  // Descends into the RIFF chunk, then finds `id` inside it.
  MMRESULT Find(FOURCC id, MMCKINFO& chunk) {
    // Needs the position at the file's start, so it is called once after each Open; later searches
    // call mmioDescend directly. EXPECT is used because ASSERT cannot return from a function with
    // a result.
    EXPECT_EQ(mmioDescend(file_, &riff_, nullptr, 0), MMSYSERR_NOERROR);
    chunk.ckid = id;
    return mmioDescend(file_, &chunk, &riff_, MMIO_FINDCHUNK);
  }

  TempDir dir_;
  HMMIO file_ = nullptr;
  MMCKINFO riff_ = {};
};

TEST_F(Mmio, WalksTheChunksOfAWaveFile) {
  // An odd-sized chunk before "fmt " (with its pad byte), then an odd-sized "fmt ".
  const std::string file =
      Riff("WAVE", Chunk("junk", "abc") + Chunk("fmt ", "0123456789abcdefg") + Chunk("data", "DATA"));
  ASSERT_NE(Open(file), nullptr);

  MMCKINFO format = {};
  ASSERT_EQ(Find(kFmt, format), MMSYSERR_NOERROR);
  EXPECT_EQ(riff_.ckid, FOURCC_RIFF);
  EXPECT_EQ(riff_.fccType, kWave);
  // The data offset of a RIFF chunk is that of its form type, right after the 8 bytes of id and
  // size; its size counts the form type too.
  EXPECT_EQ(riff_.dwDataOffset, 8u);
  EXPECT_EQ(riff_.cksize, file.size() - 8);
  // 12 bytes of RIFF header with form type, 8 + 3 + 1 for the junk chunk, and 8 for the header of
  // "fmt ", which makes 32.
  EXPECT_EQ(format.dwDataOffset, 12u + 12u + 8u) << "the pad byte of the 3-byte chunk is skipped";
  EXPECT_EQ(format.cksize, 17u);

  char bytes[20] = {};
  EXPECT_EQ(mmioRead(file_, bytes, 4), 4);
  EXPECT_EQ(std::string(bytes, 4), "0123");
  // Four of the 17 bytes were read; ascending goes to the chunk's end whatever the position inside
  // it.
  ASSERT_EQ(mmioAscend(file_, &format, 0), MMSYSERR_NOERROR);

  MMCKINFO data = {};
  data.ckid = kData;
  ASSERT_EQ(mmioDescend(file_, &data, &riff_, MMIO_FINDCHUNK), MMSYSERR_NOERROR);
  // 17 bytes and a pad byte, then the 8-byte header: 32 + 18 + 8 = 58.
  EXPECT_EQ(data.dwDataOffset, format.dwDataOffset + 18 + 8) << "ascend steps over the pad byte";
  EXPECT_EQ(mmioRead(file_, bytes, sizeof bytes), 4) << "reads stop at the end of the file";
  EXPECT_EQ(std::string(bytes, 4), "DATA");
  // At the end of the file a read gives 0, which differs from the -1 of a refused read.
  EXPECT_EQ(mmioRead(file_, bytes, sizeof bytes), 0);
}

TEST_F(Mmio, ChunkSizesAreBoundedByTheParentAndTheFile) {
  const struct Case {
    const char* what;
    std::string file;
    FOURCC id;
    MMRESULT result;
    // Compared just for chunks that are found; the zeros in the other cases are not checked.
    DWORD cksize;
  } cases[] = {
      {"data declaring 4 GB in a small file", Riff("WAVE", Chunk("data", std::string(60, 'x'), 0xFFFFFFF0)), kData,
       MMSYSERR_NOERROR, 60},
      {"RIFF declaring more than the file", Riff("WAVE", Chunk("data", "abcd"), 5000), kData, MMSYSERR_NOERROR, 4},
      {"chunk running past a short RIFF", Riff("WAVE", Chunk("data", "abcdefgh"), 4 + 8 + 3), kData,
       MMSYSERR_NOERROR, 3},
      {"chunk header beyond the RIFF's end", Riff("WAVE", Chunk("junk", "ab") + Chunk("data", "abcd"), 4 + 10),
       kData, MMIOERR_CHUNKNOTFOUND, 0},
      {"chunk header cut by the end of the file", Riff("WAVE", Chunk("junk", "ab") + "dat"), kData,
       MMIOERR_CHUNKNOTFOUND, 0},
      {"a skipped chunk declaring 4 GB", Riff("WAVE", Chunk("junk", "ab", 0xFFFFFFFF) + Chunk("data", "abcd")),
       kData, MMIOERR_CHUNKNOTFOUND, 0},
  };
  for (const Case& c : cases) {
    ASSERT_NE(Open(c.file), nullptr) << c.what;
    MMCKINFO chunk = {};
    EXPECT_EQ(Find(c.id, chunk), c.result) << c.what;
    if (c.result == MMSYSERR_NOERROR) {
      EXPECT_EQ(chunk.cksize, c.cksize) << c.what;
    }
    mmioClose(file_, 0);
    file_ = nullptr;
  }
}

TEST_F(Mmio, FirstChunkNeedsAWholeHeader) {
  const struct Case {
    const char* what;
    std::string file;
    MMRESULT result;
  } cases[] = {
      {"empty file", "", MMIOERR_CHUNKNOTFOUND},
      {"7 bytes", std::string("RIFF\x04\0\0", 7), MMIOERR_CHUNKNOTFOUND},
      {"RIFF without its form type", std::string("RIFF\x04\0\0\0WA", 10), MMIOERR_CHUNKNOTFOUND},
      {"a plain chunk first", Chunk("data", "ab"), MMSYSERR_NOERROR},
  };
  for (const Case& c : cases) {
    ASSERT_NE(Open(c.file), nullptr) << c.what;
    MMCKINFO chunk = {};
    EXPECT_EQ(mmioDescend(file_, &chunk, nullptr, 0), c.result) << c.what;
    mmioClose(file_, 0);
    file_ = nullptr;
  }
}

// Bytes that differ from their neighbours, so that a piece read from the wrong place shows.
std::string Counting(std::size_t bytes, int start) {
  std::string out;
  // 251 is prime, so the pattern repeats every 251 bytes. A piece taken 4096 bytes off is 80
  // places out in the pattern and cannot match.
  for (std::size_t i = 0; i < bytes; ++i) out.push_back(static_cast<char>((start + i * 7) % 251));
  return out;
}

TEST_F(Mmio, ReadsAndSeeksAnywhereInALargeFile) {
  // A long chunk first puts the format record and the data far from the file's first bytes;
  // the data is read in pieces of every size around what is read ahead at a time.
  const std::string data = Counting(20000, 3);
  const std::string format = Counting(18, 5);
  // The odd junk chunk takes 8 + 5001 + 1 bytes, which puts the format record at 5030 and the data
  // at 5056.
  ASSERT_NE(Open(Riff("WAVE", Chunk("junk", Counting(5001, 1)) + Chunk("fmt ", format) + Chunk("data", data))),
            nullptr);
  MMCKINFO fmt = {};
  ASSERT_EQ(Find(kFmt, fmt), MMSYSERR_NOERROR);
  char record[18];
  ASSERT_EQ(mmioRead(file_, record, 18), 18);
  EXPECT_EQ(std::string(record, 18), format);
  ASSERT_EQ(mmioAscend(file_, &fmt, 0), MMSYSERR_NOERROR);
  MMCKINFO chunk = {};
  chunk.ckid = kData;
  ASSERT_EQ(mmioDescend(file_, &chunk, &riff_, MMIO_FINDCHUNK), MMSYSERR_NOERROR);
  EXPECT_EQ(chunk.cksize, data.size());

  std::string read;
  // The pieces add up to 15,290 bytes, which leaves 4,710 for the read that asks for 20,000.
  for (LONG piece : {1, 4095, 4096, 4097, 3000, 1}) {
    std::string bytes(static_cast<std::size_t>(piece), '\0');
    ASSERT_EQ(mmioRead(file_, &bytes[0], piece), piece);
    read += bytes;
  }
  std::string rest(data.size(), '\0');
  const LONG restBytes = static_cast<LONG>(data.size() - read.size());
  EXPECT_EQ(mmioRead(file_, &rest[0], static_cast<LONG>(rest.size())), restBytes) << "the file ends first";
  read += rest.substr(0, static_cast<std::size_t>(restBytes));
  // A plain comparison keeps a failure from printing both 20,000-byte strings.
  EXPECT_TRUE(read == data) << "the data read in pieces differs from the file's";

  // fmt still holds the chunk's offset and size, so ascending from it again seeks backwards, from
  // the end of the file to 5048.
  ASSERT_EQ(mmioAscend(file_, &fmt, 0), MMSYSERR_NOERROR) << "back to the end of the format chunk";
  ASSERT_EQ(mmioDescend(file_, &chunk, &riff_, MMIO_FINDCHUNK), MMSYSERR_NOERROR);
  char first[4];
  ASSERT_EQ(mmioRead(file_, first, 4), 4);
  EXPECT_EQ(std::string(first, 4), data.substr(0, 4));
}

TEST_F(Mmio, TheSearchRunsForwardOnly) {
  ASSERT_NE(Open(Riff("WAVE", Chunk("data", "abcd") + Chunk("fmt ", std::string(16, 'f')))), nullptr);
  MMCKINFO format = {};
  ASSERT_EQ(Find(kFmt, format), MMSYSERR_NOERROR);
  // Leaves the position at the end of the file. The data chunk lies before it, and a search starts
  // from the current position, not from the parent's start.
  ASSERT_EQ(mmioAscend(file_, &format, 0), MMSYSERR_NOERROR);
  MMCKINFO data = {};
  data.ckid = kData;
  EXPECT_EQ(mmioDescend(file_, &data, &riff_, MMIO_FINDCHUNK), MMIOERR_CHUNKNOTFOUND)
      << "a data chunk before the format chunk is not found after it";
}

TEST_F(Mmio, OpensChartStyleNamesReadOnly) {
  dir_.Write("Sound/Kick.wav", "RIFF");
  // Differs from the file on disk in its separators and in the case of both names.
  const std::string chartName = dir_.path().string() + "\\sound\\KICK.WAV";
  // Kept in a local rather than in file_, so that TearDown does not close it again.
  HMMIO file = mmioOpenA(chartName.c_str(), nullptr, MMIO_ALLOCBUF);
  ASSERT_NE(file, nullptr) << "names go through the resolver";
  EXPECT_EQ(mmioClose(file, 0), MMSYSERR_NOERROR);
  EXPECT_EQ(mmioClose(file, 0), MMSYSERR_INVALHANDLE) << "a closed handle is refused";

  EXPECT_EQ(mmioOpenA((dir_.path() / "missing.wav").c_str(), nullptr, MMIO_ALLOCBUF), nullptr);
  // The same name opened above, so the refusal comes from the write flag.
  EXPECT_EQ(mmioOpenA(chartName.c_str(), nullptr, MMIO_ALLOCBUF | 0x0001 /* MMIO_WRITE */), nullptr);
  EXPECT_EQ(mmioOpenA(nullptr, nullptr, 0), nullptr);
}

TEST_F(Mmio, RefusesBadArguments) {
  // A valid open file, so each refusal below comes from the one bad argument.
  ASSERT_NE(Open(Riff("WAVE", Chunk("data", "abcd"))), nullptr);
  MMCKINFO chunk = {};
  char byte;
  EXPECT_EQ(mmioDescend(nullptr, &chunk, nullptr, 0), MMSYSERR_INVALHANDLE);
  EXPECT_EQ(mmioDescend(file_, nullptr, nullptr, 0), MMSYSERR_INVALPARAM);
  EXPECT_EQ(mmioDescend(file_, &chunk, nullptr, MMIO_FINDRIFF), MMSYSERR_NOTSUPPORTED);
  EXPECT_EQ(mmioAscend(file_, nullptr, 0), MMSYSERR_INVALPARAM);
  EXPECT_EQ(mmioRead(file_, &byte, -1), -1);
  EXPECT_EQ(mmioRead(file_, nullptr, 1), -1);
  EXPECT_EQ(mmioRead(nullptr, &byte, 1), -1);
}

}  // namespace
