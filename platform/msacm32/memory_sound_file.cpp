// libsndfile's virtual I/O over a head and a body in memory, and PCM reading with the two
// corrections libsndfile's 16-bit reads need: float data is read as float and scaled here
// (libsndfile would return it unscaled, as near-silence), and reading goes to the actual end
// of the sound rather than to the frame count the file claims.
#include "platform/msacm32/memory_sound_file_private.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr sf_count_t kFramesPerRead = 4096;

void PutLittleEndian32(std::vector<BYTE>& out, DWORD value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<BYTE>(value >> shift));
}

// Byte by byte: GCC 12's optimiser reads a four-byte insert into an empty vector as an overflow.
void PutFourCc(std::vector<BYTE>& out, const char* fourCc) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<BYTE>(fourCc[i]));
}

std::int16_t FloatToPcm16(float sample) {
  if (std::isnan(sample)) return 0;
  const float scaled = std::clamp(sample * 32768.0f, -32768.0f, 32767.0f);
  return static_cast<std::int16_t>(std::lrint(scaled));
}

BYTE Pcm16ToPcm8(std::int16_t sample) { return static_cast<BYTE>((sample + 32768) >> 8); }

}  // namespace

std::vector<BYTE> WaveFileHead(const std::vector<BYTE>& formatRecord, DWORD dataBytes) {
  const DWORD formatBytes = static_cast<DWORD>(formatRecord.size());
  const DWORD pad = formatBytes & 1;
  std::vector<BYTE> head;
  PutFourCc(head, "RIFF");
  PutLittleEndian32(head, 4 + 8 + formatBytes + pad + 8 + dataBytes);
  PutFourCc(head, "WAVE");
  PutFourCc(head, "fmt ");
  PutLittleEndian32(head, formatBytes);
  head.insert(head.end(), formatRecord.begin(), formatRecord.end());
  if (pad != 0) head.push_back(0);
  PutFourCc(head, "data");
  PutLittleEndian32(head, dataBytes);
  return head;
}

MemorySoundFile::MemorySoundFile(std::vector<BYTE> head, const BYTE* body, DWORD bodyBytes)
    : head_(std::move(head)), body_(body), bodyBytes_(body == nullptr ? 0 : bodyBytes) {}

MemorySoundFile::~MemorySoundFile() {
  if (file_ != nullptr) sf_close(file_);
}

// Opens run side by side on several threads. What libsndfile keeps for the whole process is the
// last open's error and parse log, for sf_error(NULL) and its kin; nothing here asks for them
// (an open's outcome is its handle), so opens that overwrite them harm nothing. A file's own
// state is its own.
bool MemorySoundFile::Open() {
  SF_VIRTUAL_IO io = {&Length, &Seek, &Read, &Write, &Tell};
  file_ = sf_open_virtual(&io, SFM_READ, &info_, this);
  if (file_ != nullptr && info_.channels > 0) return true;
  if (file_ != nullptr) sf_close(file_);
  file_ = nullptr;
  return false;
}

DWORD MemorySoundFile::BodyBytesRead() const {
  if (furthest_ <= head_.size()) return 0;
  return static_cast<DWORD>(std::min(furthest_ - head_.size(), bodyBytes_));
}

bool MemorySoundFile::ReadsFloat() const {
  const int subtype = info_.format & SF_FORMAT_SUBMASK;
  return subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE;
}

// 16-bit output of 16-bit reads needs no conversion: libsndfile writes straight into it.
DWORD MemorySoundFile::ReadShortsInPlace(std::int16_t* out, sf_count_t frames) {
  sf_count_t done = 0;
  while (done < frames) {
    const sf_count_t got = sf_readf_short(file_, out + done * info_.channels, frames - done);
    if (got <= 0) break;
    done += got;
  }
  return static_cast<DWORD>(done);
}

sf_count_t MemorySoundFile::ReadFrames(std::int16_t* out, sf_count_t frames) {
  if (!ReadsFloat()) return sf_readf_short(file_, out, frames);
  floatScratch_.resize(static_cast<std::size_t>(frames * info_.channels));
  const sf_count_t got = sf_readf_float(file_, floatScratch_.data(), frames);
  std::transform(floatScratch_.begin(), floatScratch_.begin() + got * info_.channels, out, FloatToPcm16);
  return got;
}

DWORD MemorySoundFile::ReadPcm(BYTE* out, DWORD bytes, WORD bitsPerSample) {
  const DWORD bytesPerSample = bitsPerSample / 8;
  const DWORD frameBytes = static_cast<DWORD>(info_.channels) * bytesPerSample;
  sf_count_t framesLeft = bytes / frameBytes;
  if (bytesPerSample == 2 && !ReadsFloat() && reinterpret_cast<std::uintptr_t>(out) % alignof(std::int16_t) == 0) {
    return ReadShortsInPlace(reinterpret_cast<std::int16_t*>(out), framesLeft) * frameBytes;
  }
  std::vector<std::int16_t> samples(static_cast<std::size_t>(kFramesPerRead * info_.channels));
  DWORD written = 0;
  while (framesLeft > 0) {
    const sf_count_t got = ReadFrames(samples.data(), std::min(framesLeft, kFramesPerRead));
    if (got <= 0) break;
    const std::size_t count = static_cast<std::size_t>(got * info_.channels);
    if (bytesPerSample == 2) {
      std::memcpy(out + written, samples.data(), count * 2);
    } else {
      std::transform(samples.begin(), samples.begin() + count, out + written, Pcm16ToPcm8);
    }
    written += static_cast<DWORD>(got) * frameBytes;
    framesLeft -= got;
  }
  return written;
}

sf_count_t MemorySoundFile::Length(void* self) {
  const auto* file = static_cast<MemorySoundFile*>(self);
  return static_cast<sf_count_t>(file->head_.size() + file->bodyBytes_);
}

sf_count_t MemorySoundFile::Seek(sf_count_t offset, int whence, void* self) {
  auto* file = static_cast<MemorySoundFile*>(self);
  sf_count_t base = 0;
  if (whence == SEEK_CUR) base = static_cast<sf_count_t>(file->position_);
  if (whence == SEEK_END) base = Length(self);
  const sf_count_t target = base + offset;
  if (target < 0) return -1;
  file->position_ = static_cast<std::uint64_t>(target);
  return target;
}

sf_count_t MemorySoundFile::Read(void* out, sf_count_t bytes, void* self) {
  auto* file = static_cast<MemorySoundFile*>(self);
  BYTE* to = static_cast<BYTE*>(out);
  const std::uint64_t headBytes = file->head_.size();
  const std::uint64_t end = headBytes + file->bodyBytes_;
  const std::uint64_t start = file->position_;
  const std::uint64_t stop = std::min(end, start + static_cast<std::uint64_t>(std::max<sf_count_t>(bytes, 0)));
  for (std::uint64_t at = start; at < stop;) {
    const bool inHead = at < headBytes;
    const std::uint64_t pieceEnd = inHead ? std::min(stop, headBytes) : stop;
    const BYTE* from = inHead ? file->head_.data() + at : file->body_ + (at - headBytes);
    std::memcpy(to, from, pieceEnd - at);
    to += pieceEnd - at;
    at = pieceEnd;
  }
  if (stop > start) {
    file->position_ = stop;
    file->furthest_ = std::max(file->furthest_, stop);
  }
  return static_cast<sf_count_t>(stop > start ? stop - start : 0);
}

sf_count_t MemorySoundFile::Write(const void*, sf_count_t, void*) { return 0; }

sf_count_t MemorySoundFile::Tell(void* self) {
  return static_cast<sf_count_t>(static_cast<MemorySoundFile*>(self)->position_);
}
