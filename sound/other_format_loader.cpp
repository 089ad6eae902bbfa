// CDSBuffer::LoadOtherFormat: the compressed formats that charts ship besides WAV and XA (Ogg
// Vorbis, Opus, FLAC, MP3). The file is read whole, decoded whole by the platform's sound file
// decoder, and the PCM copied into the locked secondary buffer.
//
// Load runs it last, after the XA and WAV loaders refused the file, so a file that cannot be
// opened is refused silently (the WAV loader has logged it). Other failures log a line in the
// manner of the other loaders; the decoder stays until the next Term (nKind 3).
#include <cstdio>

#include "platform/kernel32/file_names.h"
#include "platform/msacm32/sound_file_decoder.h"
#include "sound/buffer_access.h"
#include "sound/debug_log.h"
#include "sound/sound_buffer.h"

namespace {

// One run of LoadOtherFormat: the sound being loaded and its locked block.
class OtherFormatLoad {
 public:
  explicit OtherFormatLoad(CDSBuffer& sound) : s_(sound) {}

  bool OpenFile();
  bool ReadFile();
  bool OpenDecoder();
  bool SizeSound();
  bool CreateBuffer();
  bool LockAndSilence();
  bool Convert();
  bool UnlockBuffer();
  void Finish();

 private:
  std::FILE* file() const { return static_cast<std::FILE*>(s_.hFile); }
  HSOUNDFILEDECODER decoder() const { return static_cast<HSOUNDFILEDECODER>(s_.hDecoder); }

  CDSBuffer& s_;
  LPVOID locked_ = nullptr;
  DWORD lockedBytes_ = 0;
};

bool OtherFormatLoad::OpenFile() {
  s_.hFile = OpenFileForReading(s_.szFileName, "rb");
  if (s_.hFile == nullptr) return false;
  s_.nKind = kSoundKindOther;
  return true;
}

bool OtherFormatLoad::ReadFile() {
  long bytes = -1;
  if (std::fseek(file(), 0, SEEK_END) == 0) bytes = std::ftell(file());
  if (bytes < 0 || static_cast<unsigned long>(bytes) > 0xFFFFFFFFul || std::fseek(file(), 0, SEEK_SET) != 0) {
    DebugLog("CDSBuffer::LoadOtherFormat ReadError\n");
    return false;
  }
  s_.nSrcBytes = static_cast<DWORD>(bytes);
  s_.pData = new BYTE[s_.nSrcBytes];
  s_.nDataBytes = s_.nSrcBytes;
  const bool whole = std::fread(s_.pData, 1, s_.nDataBytes, file()) == s_.nDataBytes;
  CloseStream(s_);
  if (whole) return true;
  DebugLog("CDSBuffer::LoadOtherFormat ReadError\n");
  return false;
}

// The decoder holds the whole PCM from here on, so the encoded file is freed at once.
bool OtherFormatLoad::OpenDecoder() {
  HSOUNDFILEDECODER opened = nullptr;
  const MMRESULT result = SoundFileDecodeOpen(&opened, s_.pData, s_.nDataBytes, &s_.wfxPcm);
  FreeData(s_);
  if (result == MMSYSERR_NOERROR) {
    s_.hDecoder = opened;
    return true;
  }
  DebugLog("CDSBuffer::LoadOtherFormat DecodeOpenError\n");
  return false;
}

bool OtherFormatLoad::SizeSound() {
  if (SoundFileDecodeSize(decoder(), &s_.nPcmBytes) == MMSYSERR_NOERROR) return true;
  DebugLog("CDSBuffer::LoadOtherFormat DecodeSizeError\n");
  return false;
}

bool OtherFormatLoad::CreateBuffer() {
  if (s_.CreateDSB(s_.nPcmBytes) == 0) return true;
  DebugLog("CDSBuffer::LoadOtherFormat DSBCreateError\n");
  return false;
}

bool OtherFormatLoad::LockAndSilence() {
  if (LockWholeBuffer(s_.pDSB, s_.nBufferBytes, &locked_, &lockedBytes_, nullptr, nullptr) == DS_OK) {
    FillSilence(s_.wfxPcm, locked_, lockedBytes_);
    return true;
  }
  DebugLog("CDSBuffer::LoadOtherFormat LockError\n");
  return false;
}

bool OtherFormatLoad::Convert() {
  DWORD written = 0;
  if (SoundFileDecodeConvert(decoder(), static_cast<BYTE*>(locked_), lockedBytes_, &written) == MMSYSERR_NOERROR) {
    return true;
  }
  DebugLog("CDSBuffer::LoadOtherFormat ConvertError\n");
  return false;
}

bool OtherFormatLoad::UnlockBuffer() {
  const HRESULT result = s_.pDSB->Unlock(locked_, lockedBytes_, nullptr, 0);
  if (result == DS_OK) return true;
  LogDSResult(result);
  DebugLog("CDSBuffer::LoadOtherFormat UnlockError\n");
  return false;
}

void OtherFormatLoad::Finish() {
  SoundFileDecodeClose(decoder());
  s_.hDecoder = nullptr;
}

}  // namespace

int CDSBuffer::LoadOtherFormat() {
  Term();
  OtherFormatLoad load(*this);
  if (!load.OpenFile()) return 1;
  const bool loaded = load.ReadFile() && load.OpenDecoder() && load.SizeSound() && load.CreateBuffer() &&
                      load.LockAndSilence() && load.Convert() && load.UnlockBuffer();
  if (loaded) load.Finish();
  CloseStream(*this);
  FreeData(*this);
  return loaded ? 0 : 1;
}
