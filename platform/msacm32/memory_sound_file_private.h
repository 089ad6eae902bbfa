// A sound file that libsndfile reads from memory: up to two pieces (a header that the stand-in
// builds, then bytes that the caller owns), presented as one file through sf_open_virtual.
// Also the PCM reading that the converters share.
#pragma once

#include <sndfile.h>

#include <cstdint>
#include <vector>

#include "platform/windows_types.h"

class MemorySoundFile {
 public:
  // `body` is borrowed and must outlive the object.
  MemorySoundFile(std::vector<BYTE> head, const BYTE* body, DWORD bodyBytes);
  ~MemorySoundFile();
  MemorySoundFile(const MemorySoundFile&) = delete;
  MemorySoundFile& operator=(const MemorySoundFile&) = delete;

  // False when libsndfile does not recognise the file.
  bool Open();
  const SF_INFO& info() const { return info_; }

  // Reads PCM of `bitsPerSample` (8 or 16) from the current frame on, until the end of the
  // sound or until `bytes` are written; returns the bytes written (whole frames).
  DWORD ReadPcm(BYTE* out, DWORD bytes, WORD bitsPerSample);

  // How far into the body libsndfile has read, in bytes.
  DWORD BodyBytesRead() const;

 private:
  static sf_count_t Length(void* self);
  static sf_count_t Seek(sf_count_t offset, int whence, void* self);
  static sf_count_t Read(void* out, sf_count_t bytes, void* self);
  static sf_count_t Write(const void* in, sf_count_t bytes, void* self);
  static sf_count_t Tell(void* self);

  bool ReadsFloat() const;
  DWORD ReadShortsInPlace(std::int16_t* out, sf_count_t frames);  // frames read
  sf_count_t ReadFrames(std::int16_t* out, sf_count_t frames);

  std::vector<BYTE> head_;
  const BYTE* body_;
  std::uint64_t bodyBytes_;
  std::uint64_t position_ = 0;
  std::uint64_t furthest_ = 0;  // end of the furthest read, in file bytes
  SF_INFO info_ = {};
  SNDFILE* file_ = nullptr;
  std::vector<float> floatScratch_;
};

// The RIFF/WAVE head that puts a format record and `dataBytes` of data into a file: RIFF header,
// "fmt " chunk with its pad byte, "data" chunk header.
std::vector<BYTE> WaveFileHead(const std::vector<BYTE>& formatRecord, DWORD dataBytes);
