// velmora-xaenc as a user runs it: a sound file in, an XA file out, and a clear exit code and
// no output file when the input cannot become one.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/temp_dir.h"
#include "tests/xacodec/xa_test_support.h"

namespace {

// std::system hands back a wait status, which has to be unpacked to get the exit code. An encoder
// killed by a signal shows up as -1 or as a shell code above 128, so it matches none of the codes
// expected below. The shell splits `arguments` at spaces, so paths must contain none.
int RunEncoder(const std::string& arguments) {
  const std::string command = std::string(VELMORA_XAENC) + " " + arguments + " 2>/dev/null";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Returns void because ASSERT_NE leaves the function with a plain return.
void WriteFloatWav(const std::filesystem::path& path, const std::vector<float>& samples,
                   int channels, int sampleRate) {
  SF_INFO info{};
  info.channels = channels;
  info.samplerate = sampleRate;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
  // Counts single values, not frames: 22050 stereo frames are 44100 here, and the size must be a
  // multiple of `channels`.
  sf_write_float(file, samples.data(), static_cast<sf_count_t>(samples.size()));
  sf_close(file);
}

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// A float file, because libsndfile's own float-to-16-bit reading would give near-silence.
TEST(XaEncoderTool, EncodesAFloatStereoWavAtItsRate) {
  TempDir dir;
  const std::vector<std::int16_t> pcm = MusicLikeSignal(22050, 2, 22050);
  std::vector<float> samples(pcm.begin(), pcm.end());
  // Dividing by a power of two is exact in a float, so 16384 becomes 0.5 and the file holds the
  // same signal as `pcm`.
  for (float& s : samples) s /= 32768.0f;
  WriteFloatWav(dir.path() / "in.wav", samples, 2, 22050);

  ASSERT_EQ(RunEncoder((dir.path() / "in.wav").string() + " " + (dir.path() / "out.xa").string()), 0);
  const std::vector<std::uint8_t> xa = ReadBytes(dir.path() / "out.xa");
  const XaFileHeader header = HeaderOf(xa);
  // Frames, not values: the 44100 interleaved values make 22050.
  EXPECT_EQ(header.nSamples, 22050u);
  EXPECT_EQ(header.nChannels, 2);
  WAVEFORMATEX format{};
  HXADECODER decoder = xaDecodeOpen(&header, &format);
  ASSERT_NE(decoder, nullptr);
  xaDecodeClose(decoder);
  EXPECT_EQ(format.nSamplesPerSec, 22050u);
  const std::vector<std::int16_t> decoded = DecodeFile(xa);
  ASSERT_EQ(decoded.size(), pcm.size());
  EXPECT_GE(SnrDb(pcm, decoded), 32.0);
}

TEST(XaEncoderTool, RefusesWhatCannotBecomeAnXaFile) {
  TempDir dir;
  // 100 whole frames in a valid WAV, so only the channel count stands in the way.
  WriteFloatWav(dir.path() / "three.wav", std::vector<float>(300, 0.1f), 3, 44100);
  WriteFloatWav(dir.path() / "slow.wav", std::vector<float>(300, 0.1f), 1, 4000);
  dir.Write("text.wav", "not a sound file");
  const std::string out = (dir.path() / "out.xa").string();
  const struct {
    const char* what;
    std::string arguments;
    // 2 for a wrong command line, 1 for an input that cannot be encoded.
    int exitCode;
  } cases[] = {
      {"no arguments", "", 2},
      {"a missing input", (dir.path() / "missing.wav").string() + " " + out, 1},
      {"a text file", (dir.path() / "text.wav").string() + " " + out, 1},
      {"three channels", (dir.path() / "three.wav").string() + " " + out, 1},
      {"4,000 Hz", (dir.path() / "slow.wav").string() + " " + out, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RunEncoder(c.arguments), c.exitCode) << c.what;
    // The cases share one output path, so a file left by one would fail the later ones as well.
    EXPECT_FALSE(std::filesystem::exists(out)) << c.what << " leaves no output file";
  }
}

}  // namespace
