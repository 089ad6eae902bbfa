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
#include "sound/debug_log.h"
#include "sound/sound_buffer.h"
#include "xacodec/xacodec.h"

namespace {

constexpr char kXaMagic[4] = {'K', 'W', 'D', '1'};
constexpr std::uint64_t kXaBytesPerSample = 2;

// One run of LoadXA: the sound being loaded, the file header and the locked blocks.
class XaLoad {
 public:
  explicit XaLoad(CDSBuffer& sound) : s_(sound) {}

  bool OpenFile();
  bool ReadHeader();
  bool OpenDecoder();
  bool SizeBody();
  bool CreateBuffer();
  void ReadBody();
  bool LockAndSilence();
  bool Convert();
  void TrimToTrueLength();
  bool UnlockBuffer();
  void Finish();

 private:
  std::FILE* file() const { return static_cast<std::FILE*>(s_.hFile); }
  HXADECODER decoder() const { return static_cast<HXADECODER>(s_.hDecoder); }
  std::uint64_t BodyBytesInFile() const;

  CDSBuffer& s_;
  XaFileHeader header_ = {};
  LPVOID block1_ = nullptr, block2_ = nullptr;
  DWORD block1Bytes_ = 0, block2Bytes_ = 0;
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
  if (s_.CreateDSB(s_.nPcmBytes) == 0) return true;
  DebugLog("CDSBuffer::LoadXA DSBCreateError\n");
  return false;
}

// SizeBody found the whole body in the file; should the read still come up short, the rest is
// zeros rather than whatever the heap held.
void XaLoad::ReadBody() {
  s_.pData = new BYTE[s_.nSrcBytes];
  s_.nDataBytes = s_.nSrcBytes;
  const std::size_t got = std::fread(s_.pData, 1, s_.nDataBytes, file());
  std::fill(s_.pData + got, s_.pData + s_.nDataBytes, 0);
  CloseStream(s_);
}

bool XaLoad::LockAndSilence() {
  if (LockWholeBuffer(s_.pDSB, s_.nBufferBytes, &block1_, &block1Bytes_, &block2_, &block2Bytes_) == DS_OK) {
    FillSilence(s_.wfxPcm, block1_, block1Bytes_);
    return true;
  }
  DebugLog("CDSBuffer::LoadXA LockError\n");
  return false;
}

// The whole body in one call. On failure the buffer is left locked.
bool XaLoad::Convert() {
  XaStreamHeader stream = {};
  stream.pbSrc = s_.pData;
  stream.cbSrcLength = s_.nDataBytes;
  stream.pbDst = static_cast<BYTE*>(block1_);
  stream.cbDstLength = block1Bytes_;
  if (xaDecodeConvert(decoder(), &stream) != 0) return true;
  DebugLog("CDSBuffer::LoadXA Convert\n");
  return false;
}

// Whatever the decoder wrote past the sound's true end (channels × samples × 2 bytes, from the
// header) is made silent again.
void XaLoad::TrimToTrueLength() {
  const std::uint64_t valid = static_cast<std::uint64_t>(header_.nChannels) * header_.nSamples * kXaBytesPerSample;
  if (valid >= block1Bytes_) return;
  FillSilence(s_.wfxPcm, static_cast<BYTE*>(block1_) + valid, block1Bytes_ - static_cast<DWORD>(valid));
}

bool XaLoad::UnlockBuffer() {
  const HRESULT result = s_.pDSB->Unlock(block1_, block1Bytes_, block2_, block2Bytes_);
  if (result == DS_OK) return true;
  LogDSResult(result);
  DebugLog("CDSBuffer::LoadXA UnlockError\n");
  return false;
}

void XaLoad::Finish() {
  xaDecodeClose(decoder());
  s_.hDecoder = nullptr;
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
  load.ReadBody();
  const bool filled = load.LockAndSilence() && load.Convert();
  if (filled) load.TrimToTrueLength();
  const bool loaded = filled && load.UnlockBuffer();
  if (loaded) load.Finish();
  FreeData(*this);
  return loaded ? 0 : 1;
}
