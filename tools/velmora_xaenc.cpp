// velmora-xaenc IN.wav OUT.xa: encodes any sound file libsndfile reads into an XA file at the
// same rate and channel count (mono or stereo), through 16-bit samples.
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <vector>

#include "common/program_info.h"
#include "xacodec/xa_encoder.h"

namespace {

const char kUsage[] =
    "usage: velmora-xaenc IN OUT.xa\n"
    "Encodes a mono or stereo sound file that libsndfile reads (WAV, FLAC, Ogg, ...) into an XA\n"
    "file at the same rate and channel count.\n"
    "  -h, --help  this text        --version  the version\n"
    "Exit status: 0, 1 when IN cannot be read or OUT written, 2 for a usage error.\n";

constexpr int kUsageStatus = 2;

struct Pcm {
  int channels = 0;
  int sampleRate = 0;
  std::vector<std::int16_t> samples;  // interleaved
};

std::int16_t ToSample(float value) {
  return static_cast<std::int16_t>(std::clamp(std::lrint(value * 32768.0f), -32768L, 32767L));
}

// Reads as float and converts here: libsndfile's own conversion of float files to 16-bit
// yields near-silence, and some formats report more frames than they decode, so the read
// runs to the end instead of trusting the count.
bool ReadSamples(SNDFILE* file, int channels, std::vector<std::int16_t>* samples) {
  std::vector<float> chunk(4096 * static_cast<std::size_t>(channels));
  sf_count_t frames;
  while ((frames = sf_readf_float(file, chunk.data(), 4096)) > 0) {
    std::transform(chunk.begin(), chunk.begin() + frames * channels, std::back_inserter(*samples),
                   ToSample);
  }
  return sf_error(file) == SF_ERR_NO_ERROR;
}

bool ReadPcm(const char* path, Pcm* pcm) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path, SFM_READ, &info);
  if (!file) {
    std::fprintf(stderr, "velmora-xaenc: %s: %s\n", path, sf_strerror(nullptr));
    return false;
  }
  pcm->channels = info.channels;
  pcm->sampleRate = info.samplerate;
  const bool read = info.channels >= 1 && info.channels <= 2 && ReadSamples(file, info.channels, &pcm->samples);
  if (!read) std::fprintf(stderr, "velmora-xaenc: %s: cannot read it as mono or stereo sound\n", path);
  sf_close(file);
  return read;
}

// A write that fails part-way leaves no half file behind.
bool WriteFile(const char* path, const std::vector<std::uint8_t>& bytes) {
  std::FILE* out = std::fopen(path, "wb");
  if (!out) {
    std::perror(path);
    return false;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  if (std::fclose(out) == 0 && written) return true;
  std::perror(path);
  std::remove(path);
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (IsHelpOption(argv[i])) return std::fputs(kUsage, stdout) < 0 ? 1 : 0;
    if (IsVersionOption(argv[i])) {
      PrintVersion("velmora-xaenc");
      return 0;
    }
    if (argv[i][0] == '-' && argv[i][1] != '\0') {
      std::fprintf(stderr, "velmora-xaenc: unknown option %s (see velmora-xaenc --help)\n", argv[i]);
      return kUsageStatus;
    }
  }
  if (argc != 3) {
    std::fprintf(stderr, "velmora-xaenc: needs IN and OUT.xa (see velmora-xaenc --help)\n");
    return kUsageStatus;
  }
  Pcm pcm;
  if (!ReadPcm(argv[1], &pcm)) return 1;
  std::vector<std::uint8_t> xa;
  if (!XaEncode(pcm.samples.data(), pcm.samples.size() / pcm.channels, pcm.channels,
                static_cast<std::uint32_t>(pcm.sampleRate), &xa)) {
    std::fprintf(stderr, "velmora-xaenc: %s: %d Hz, or its length, does not fit an XA file\n",
                 argv[1], pcm.sampleRate);
    return 1;
  }
  return WriteFile(argv[2], xa) ? 0 : 1;
}
