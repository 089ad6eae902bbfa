// CDSBuffer::LoadOtherFormat: the compressed formats that charts ship besides WAV and XA (Ogg
// Vorbis, Opus, FLAC, MP3). The file is read whole, decoded whole by the platform's sound file
// decoder, and the PCM handed to the secondary buffer as its bytes, whose rest is silence.
//
// Load runs it last, after the XA and WAV loaders refused the file, so a file that cannot be
// opened is refused silently (the WAV loader has logged it). Other failures log a line in the
// manner of the other loaders; the decoder stays until the next Term (nKind 3).
#include <cstdio>

#include "platform/kernel32/file_names.h"
#include "platform/msacm32/sound_file_decoder.h"
#include "sound/buffer_access.h"
#include "sound/buffer_fill.h"
#include "sound/debug_log.h"
#include "sound/sound_buffer.h"

namespace {

const char kLoader[] = "CDSBuffer::LoadOtherFormat";

// One run of LoadOtherFormat: the sound being loaded and the buffer being filled.
class OtherFormatLoad {
 public:
  explicit OtherFormatLoad(CDSBuffer& sound) : s_(sound), fill_(sound, kLoader) {}

  bool OpenFile();
  bool ReadFile();
  bool OpenDecoder();
  bool SizeSound();
  bool CreateBuffer() { return fill_.Create(); }
  bool Lock() { return fill_.Lock(); }
  bool Convert();
  bool UnlockBuffer() { return fill_.Unlock(true); }

 private:
  std::FILE* file() const { return static_cast<std::FILE*>(s_.hFile); }
  HSOUNDFILEDECODER decoder() const { return static_cast<HSOUNDFILEDECODER>(s_.hDecoder); }

  CDSBuffer& s_;
  BufferFill fill_;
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
  const bool whole = AllocateData(s_) && std::fread(s_.pData, 1, s_.nDataBytes, file()) == s_.nDataBytes;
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

// The decoded PCM from the start of the buffer, silence after it: the buffer takes the
// decoder's PCM as its bytes.
bool OtherFormatLoad::Convert() {
  BYTE* pcm = nullptr;
  DWORD pcmBytes = 0;
  if (SoundFileDecodeTakePcm(decoder(), &pcm, &pcmBytes) == MMSYSERR_NOERROR) {
    fill_.FillFrom(HeapBlock(pcm), pcmBytes);
    return true;
  }
  FillSilence(s_.wfxPcm, fill_.block(), fill_.blockBytes());
  DebugLog("CDSBuffer::LoadOtherFormat ConvertError\n");
  return false;
}

}  // namespace

int CDSBuffer::LoadOtherFormat() {
  Term();
  OtherFormatLoad load(*this);
  if (!load.OpenFile()) return 1;
  const bool loaded = load.ReadFile() && load.OpenDecoder() && load.SizeSound() && load.CreateBuffer() &&
                      load.Lock() && load.Convert() && load.UnlockBuffer();
  if (loaded) CloseDecoder();
  CloseStream(*this);
  FreeData(*this);
  return loaded ? 0 : 1;
}
