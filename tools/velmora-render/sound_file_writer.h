// A 44,100 Hz 16-bit stereo sound file written through libsndfile: WAV, or FLAC when the name
// ends in .flac. The bytes depend on the samples alone, so equal mixes give equal files.
#pragma once

#include <sndfile.h>

#include <cstddef>
#include <cstdint>
#include <string>

class SoundFileWriter {
 public:
  SoundFileWriter() = default;
  ~SoundFileWriter() { Close(); }
  SoundFileWriter(const SoundFileWriter&) = delete;
  SoundFileWriter& operator=(const SoundFileWriter&) = delete;

  // Writes to fd, which it takes over; `name` chooses the format and names the file in errors.
  bool Open(int fd, const std::string& name, std::string* error);
  bool Write(const std::int16_t* interleaved, std::size_t frames, std::string* error);
  // Completes the file's headers; false when the last writes failed.
  bool Close(std::string* error = nullptr);

 private:
  SNDFILE* file_ = nullptr;
  std::string name_;
};
