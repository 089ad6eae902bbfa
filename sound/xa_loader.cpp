// CDSBuffer::LoadXA: an XA file ("KWD1" and a 32-byte header, then the encoded body), decoded
// whole by xacodec straight into the locked secondary buffer.
//
// Files that cannot be opened, are shorter than the header or lack the magic are refused
// without a log line: that is how Load tells an XA file from a WAV file. Other failures log
// their line; the decoder, once open, stays until the next Term (nKind 2 says how to close it).
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/kernel32/file_names.h"
#include "sound/buffer_access.h"
#include "sound/buffer_fill.h"
#include "sound/debug_log.h"
#include "sound/sound_buffer.h"
#include "xacodec/xacodec.h"

namespace {

constexpr char kXaMagic[4] = {'K', 'W', 'D', '1'};
constexpr std::uint64_t kXaBytesPerSample = 2;
const char kLoader[] = "CDSBuffer::LoadXA";

// One run of LoadXA: the sound being loaded, the file header and the buffer being filled.
class XaLoad {
 public:
  explicit XaLoad(CDSBuffer& sound) : s_(sound), fill_(sound, kLoader) {}

  bool OpenFile();
  bool ReadHeader();
  bool OpenDecoder();
  bool SizeBody();
  bool CreateBuffer();
  bool ReadBody();
  bool Lock() { return fill_.Lock(); }
  bool Convert();
  void TrimToTrueLength();
  bool UnlockBuffer() { return fill_.Unlock(true); }

 private:
  std::FILE* file() const { return static_cast<std::FILE*>(s_.hFile); }
  HXADECODER decoder() const { return static_cast<HXADECODER>(s_.hDecoder); }
  std::uint64_t BodyBytesInFile() const;
  bool ConvertInto(BYTE* block);

  CDSBuffer& s_;
  BufferFill fill_;
  XaFileHeader header_ = {};
};

// Unbuffered: the header and the body are each read in one piece, and most files tried here are
// WAV files, of which only the header is read; a stream buffer would only add a copy.
bool XaLoad::OpenFile() {
  s_.hFile = OpenFileForReading(s_.szFileName, "rb");
  if (s_.hFile == nullptr) return false;
  std::setvbuf(file(), nullptr, _IONBF, 0);
  return true;
}

bool XaLoad::ReadHeader() {
  if (std::fread(&header_, 1, kXaFileHeaderBytes, file()) < kXaFileHeaderBytes) return false;
  if (std::memcmp(header_.szMagic, kXaMagic, sizeof kXaMagic) != 0) return false;
  s_.nSrcBytes = header_.nBodyBytes;
  return true;
}

bool XaLoad::OpenDecoder() {
  s_.hDecoder = xaDecodeOpen(&header_, &s_.wfxPcm);
  if (s_.hDecoder == nullptr) {
    DebugLog("CDSBuffer::LoadXA DecodeOpenError\n");
    return false;
  }
  s_.nKind = kSoundKindXa;
  return true;
}

// The body the header declares must be in the file: a header is all it takes to claim any
// size, and the body and the buffer are allocated by that size.
bool XaLoad::SizeBody() {
  if (s_.nSrcBytes <= BodyBytesInFile() && xaDecodeSize(decoder(), s_.nSrcBytes, &s_.nPcmBytes) != 0) return true;
  DebugLog("CDSBuffer::LoadXA DecodeSizeError\n");
  return false;
}

// A decoder may leave the byte rate to the caller.
bool XaLoad::CreateBuffer() {
  WAVEFORMATEX& pcm = s_.wfxPcm;
  if (pcm.nAvgBytesPerSec == 0) pcm.nAvgBytesPerSec = (pcm.wBitsPerSample / 8) * pcm.nChannels * pcm.nSamplesPerSec;
  return fill_.Create();
}

// SizeBody found the whole body in the file; should the read still come up short, the rest is
// zeros rather than whatever the heap held.
bool XaLoad::ReadBody() {
  const bool allocated = AllocateData(s_);
  if (allocated) {
    const std::size_t got = std::fread(s_.pData, 1, s_.nDataBytes, file());
    std::fill(s_.pData + got, s_.pData + s_.nDataBytes, 0);
  }
  CloseStream(s_);
  if (allocated) return true;
  DebugLog("CDSBuffer::LoadXA MemoryError\n");
  return false;
}

// The whole body in one call. On failure the buffer is left locked.
bool XaLoad::Convert() {
  FillSilence(s_.wfxPcm, fill_.block(), fill_.blockBytes());
  return ConvertInto(fill_.block());
}

bool XaLoad::ConvertInto(BYTE* block) {
  XaStreamHeader stream = {};
  stream.pbSrc = s_.pData;
  stream.cbSrcLength = s_.nDataBytes;
  stream.pbDst = block;
  stream.cbDstLength = fill_.blockBytes();
  if (xaDecodeConvert(decoder(), &stream) != 0) return true;
  DebugLog("CDSBuffer::LoadXA Convert\n");
  return false;
}

// Whatever the decoder wrote past the sound's true end (channels × samples × 2 bytes, from the
// header) is made silent again.
void XaLoad::TrimToTrueLength() {
  const std::uint64_t valid = static_cast<std::uint64_t>(header_.nChannels) * header_.nSamples * kXaBytesPerSample;
  if (valid >= fill_.blockBytes()) return;
  FillSilence(s_.wfxPcm, fill_.block() + valid, fill_.blockBytes() - static_cast<DWORD>(valid));
}

std::uint64_t XaLoad::BodyBytesInFile() const {
  const long start = std::ftell(file());
  if (start < 0 || std::fseek(file(), 0, SEEK_END) != 0) return 0;
  const long end = std::ftell(file());
  std::fseek(file(), start, SEEK_SET);
  return end > start ? static_cast<std::uint64_t>(end - start) : 0;
}

}  // namespace

int CDSBuffer::LoadXA() {
  Term();
  XaLoad load(*this);
  if (!load.OpenFile()) return 1;
  const bool ready = load.ReadHeader() && load.OpenDecoder() && load.SizeBody() && load.CreateBuffer();
  if (!ready) {
    CloseStream(*this);
    return 1;
  }
  const bool filled = load.ReadBody() && load.Lock() && load.Convert();
  if (filled) load.TrimToTrueLength();
  const bool loaded = filled && load.UnlockBuffer();
  if (loaded) CloseDecoder();
  FreeData(*this);
  return loaded ? 0 : 1;
}
