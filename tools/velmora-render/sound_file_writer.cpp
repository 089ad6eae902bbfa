/*
 * Opening picks the format and takes the descriptor, each write passes whole stereo frames to
 * libsndfile, and closing reports errors that surface only then.
 */
#include "tools/velmora-render/sound_file_writer.h"

#include <unistd.h>

#include <strings.h>

#include "tools/velmora-render/render_output.h"

namespace {

int FormatFor(const std::string& name) {
  // The length test keeps the pointer inside short names; case is ignored, so "MIX.FLAC" is FLAC
  // and any other ending gives WAV.
  const bool flac = name.size() >= 5 && strcasecmp(name.c_str() + name.size() - 5, ".flac") == 0;
  return flac ? (SF_FORMAT_FLAC | SF_FORMAT_PCM_16) : (SF_FORMAT_WAV | SF_FORMAT_PCM_16);
}

}  // namespace

bool SoundFileWriter::Open(int fd, const std::string& name, std::string* error) {
  name_ = name;
  SF_INFO info{};
  info.samplerate = kOutputRate;
  info.channels = kOutputChannels;
  info.format = FormatFor(name);
  // SF_TRUE makes sf_close close the descriptor too.
  file_ = sf_open_fd(fd, SFM_WRITE, &info, SF_TRUE);
  if (file_ == nullptr) {
    close(fd);
    *error = name + ": " + sf_strerror(nullptr);
    return false;
  }
  return true;
}

bool SoundFileWriter::Write(const std::int16_t* interleaved, std::size_t frames, std::string* error) {
  const auto wanted = static_cast<sf_count_t>(frames);
  // The count is in frames, not single samples, and a short write counts as a failure.
  if (sf_writef_short(file_, interleaved, wanted) == wanted) return true;
  *error = name_ + ": " + sf_strerror(file_);
  return false;
}

bool SoundFileWriter::Close(std::string* error) {
  if (file_ == nullptr) return true;
  const int result = sf_close(file_);
  // Cleared even after a failed close, so the destructor's call does nothing.
  file_ = nullptr;
  if (result == 0) return true;
  if (error != nullptr) *error = name_ + ": " + sf_error_number(result);
  return false;
}
