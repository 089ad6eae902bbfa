// CDSBuffer::LoadWav: a RIFF/WAVE file of any encoding, read whole, converted by the ACM in one
// call straight into the locked secondary buffer.
//
// What a failure leaves: before the buffer exists, the file is closed and the format copy freed
// at once; once the ACM stream is open it stays open until the next Term (nKind says how to
// close it); from the lock on, the encoded data is freed and the buffer stays, silent or
// partly converted, and can still be played.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "platform/msacm32/msacm32.h"
#include "platform/winmm/mmio.h"
#include "sound/buffer_access.h"
#include "sound/buffer_fill.h"
#include "sound/debug_log.h"
#include "sound/sound_buffer.h"

namespace {

constexpr DWORD kFormatRecordBytes = sizeof(WAVEFORMATEX);  // 18: the format copy is at least this
constexpr DWORD kWavOpenFlags = MMIO_ALLOCBUF;               // read-only, buffered
constexpr DWORD kMaxReadBytes = 0x7FFFFFFF;                  // the most one mmioRead can take
const FOURCC kFormWave = mmioFOURCC('W', 'A', 'V', 'E');
const FOURCC kChunkFmt = mmioFOURCC('f', 'm', 't', ' ');
const FOURCC kChunkData = mmioFOURCC('d', 'a', 't', 'a');
const char kLoader[] = "CDSBuffer::LoadWav";

// One run of LoadWav: the sound being loaded and what its steps hand to each other. Each step
// logs its own failure line and returns false.
class WavLoad {
 public:
  explicit WavLoad(CDSBuffer& sound) : s_(sound), fill_(sound, kLoader) {}

  bool OpenFile();
  bool FindWaveForm();
  bool ReadFormat();
  bool LeaveFormat();
  bool FindData();
  bool ChooseFormat();
  bool OpenConverter();
  bool PredictSize();
  bool CreateBuffer() { return fill_.Create(); }
  bool ReadData();
  bool Lock() { return fill_.Lock(); }
  bool Convert();
  bool UnlockBuffer() { return fill_.Unlock(false); }
  void DropFileAndFormat();

 private:
  HMMIO file() const { return static_cast<HMMIO>(s_.hFile); }
  HACMSTREAM stream() const { return static_cast<HACMSTREAM>(s_.hDecoder); }
  void CloseWavFile();
  bool CopiesSource() const;
  bool ConvertInto(BYTE* block);
  void ReadDataChunk();

  CDSBuffer& s_;
  BufferFill fill_;
  MMCKINFO riff_ = {};
  MMCKINFO chunk_ = {};
  std::vector<BYTE> format_;  // the format record as the converter was opened with it
};

bool WavLoad::OpenFile() {
  s_.hFile = mmioOpenA(s_.szFileName, nullptr, kWavOpenFlags);
  if (s_.hFile != nullptr) return true;
  DebugLog("CDSBuffer::LoadWav %s Open Error\n", s_.szFileName);
  return false;
}

// Only the file's first chunk is looked at; no search for a RIFF chunk is made.
bool WavLoad::FindWaveForm() {
  if (mmioDescend(file(), &riff_, nullptr, 0) != MMSYSERR_NOERROR) {
    DebugLog("CDSBuffer::LoadWav RIFF DecError\n");
    return false;
  }
  if (riff_.ckid != FOURCC_RIFF || riff_.fccType != kFormWave) {
    DebugLog("CDSBuffer::LoadWav WAVE not found\n");
    return false;
  }
  return true;
}

// The copy is at least a whole WAVEFORMATEX: a 16-byte chunk lends the two bytes after it to
// cbSize. cbSize is then cut to the bytes actually copied, so that no reader of the record
// looks past the block.
bool WavLoad::ReadFormat() {
  chunk_.ckid = kChunkFmt;
  if (mmioDescend(file(), &chunk_, &riff_, MMIO_FINDCHUNK) != MMSYSERR_NOERROR) {
    DebugLog("CDSBuffer::LoadWav fmt DecError\n");
    return false;
  }
  const DWORD bytes = std::max(chunk_.cksize, kFormatRecordBytes);
  if (bytes <= kMaxReadBytes) {
    s_.pSrcFormat = reinterpret_cast<WAVEFORMATEX*>(new (std::nothrow) BYTE[bytes]());
  }
  if (s_.pSrcFormat == nullptr ||
      mmioRead(file(), reinterpret_cast<HPSTR>(s_.pSrcFormat), static_cast<LONG>(bytes)) != static_cast<LONG>(bytes)) {
    DebugLog("CDSBuffer::LoadWav fmt read Error\n");
    return false;
  }
  s_.pSrcFormat->cbSize = static_cast<WORD>(std::min<DWORD>(s_.pSrcFormat->cbSize, bytes - kFormatRecordBytes));
  const BYTE* record = reinterpret_cast<const BYTE*>(s_.pSrcFormat);
  format_.assign(record, record + kFormatRecordBytes + s_.pSrcFormat->cbSize);
  return true;
}

bool WavLoad::LeaveFormat() {
  if (mmioAscend(file(), &chunk_, 0) == MMSYSERR_NOERROR) return true;
  DebugLog("CDSBuffer::LoadWav fmtAscError\n");
  return false;
}

// The search runs forward from the end of the format chunk.
bool WavLoad::FindData() {
  chunk_.ckid = kChunkData;
  if (mmioDescend(file(), &chunk_, &riff_, MMIO_FINDCHUNK) != MMSYSERR_NOERROR) {
    DebugLog("CDSBuffer::LoadWav data DecError\n");
    return false;
  }
  s_.nSrcBytes = chunk_.cksize;
  s_.nKind = kSoundKindWav;
  s_.wfxPcm = {};
  s_.wfxPcm.wFormatTag = WAVE_FORMAT_PCM;
  return true;
}

// Only the tag is fixed; channels, rate and bits are what the ACM proposes for the source.
bool WavLoad::ChooseFormat() {
  if (acmFormatSuggest(nullptr, s_.pSrcFormat, &s_.wfxPcm, sizeof s_.wfxPcm, ACM_FORMATSUGGESTF_WFORMATTAG) ==
      MMSYSERR_NOERROR) {
    return true;
  }
  DebugLog("CDSBuffer::LoadWav ACM SUGGEST ERROR\n");
  return false;
}

// PCM sources go through the conversion as well.
bool WavLoad::OpenConverter() {
  HACMSTREAM opened = nullptr;
  if (acmStreamOpen(&opened, nullptr, s_.pSrcFormat, &s_.wfxPcm, nullptr, 0, 0, ACM_STREAMOPENF_NONREALTIME) ==
      MMSYSERR_NOERROR) {
    s_.hDecoder = opened;
    return true;
  }
  DebugLog("CDSBuffer::LoadWav ACM OPEN ERROR\n");
  return false;
}

bool WavLoad::PredictSize() {
  if (acmStreamSize(stream(), s_.nSrcBytes, &s_.nPcmBytes, ACM_STREAMSIZEF_SOURCE) == MMSYSERR_NOERROR) return true;
  DebugLog("CDSBuffer::LoadWav Size(s2d)Get Error\n");
  return false;
}

// The data chunk's size is bounded by the file, so the block is never larger than the file.
// The file and the format copy are let go whether or not the block could be had.
bool WavLoad::ReadData() {
  const bool allocated = AllocateData(s_);
  if (allocated) ReadDataChunk();
  DropFileAndFormat();
  if (allocated) return true;
  DebugLog("CDSBuffer::LoadWav MemoryError\n");
  return false;
}

// What a short read leaves unread is zeros.
void WavLoad::ReadDataChunk() {
  DWORD done = 0;
  while (done < s_.nDataBytes) {
    const LONG piece = static_cast<LONG>(std::min(s_.nDataBytes - done, kMaxReadBytes));
    const LONG got = mmioRead(file(), reinterpret_cast<HPSTR>(s_.pData + done), piece);
    if (got <= 0) break;
    done += static_cast<DWORD>(got);
  }
  std::fill(s_.pData + done, s_.pData + s_.nDataBytes, 0);
}

// One piece: the converter writes from the start of the buffer; what it does not write stays
// silent. A conversion that would copy the data's whole frames takes the data itself instead.
bool WavLoad::Convert() {
  if (CopiesSource()) {
    const DWORD frameBytes = s_.wfxPcm.nBlockAlign;
    fill_.FillFrom(TakeData(s_), s_.nDataBytes / frameBytes * frameBytes);
    return true;
  }
  FillSilence(s_.wfxPcm, fill_.block(), fill_.blockBytes());
  return ConvertInto(fill_.block());
}

// A PCM source in the very format the converter gives: its conversion is a copy.
bool WavLoad::CopiesSource() const {
  WAVEFORMATEX source = {};
  std::memcpy(&source, format_.data(), std::min(format_.size(), sizeof source));
  const WAVEFORMATEX& pcm = s_.wfxPcm;
  return source.wFormatTag == WAVE_FORMAT_PCM && source.nChannels == pcm.nChannels &&
         source.nSamplesPerSec == pcm.nSamplesPerSec && source.wBitsPerSample == pcm.wBitsPerSample &&
         source.nBlockAlign == pcm.nBlockAlign;
}

bool WavLoad::ConvertInto(BYTE* block) {
  ACMSTREAMHEADER header = {};
  header.cbStruct = kAcmStreamHeaderBytes;
  header.pbSrc = s_.pData;
  header.cbSrcLength = s_.nDataBytes;
  header.pbDst = block;
  header.cbDstLength = fill_.blockBytes();
  if (acmStreamPrepareHeader(stream(), &header, 0) != MMSYSERR_NOERROR) {
    DebugLog("CDSBuffer::LoadWav PrepareError\n");
    return false;
  }
  if (acmStreamConvert(stream(), &header, 0) != MMSYSERR_NOERROR) {
    DebugLog("CDSBuffer::LoadWav ConvertError\n");
    return false;
  }
  if (acmStreamUnprepareHeader(stream(), &header, 0) != MMSYSERR_NOERROR) {
    DebugLog("CDSBuffer::LoadWav UnprepareError\n");
    return false;
  }
  return true;
}

void WavLoad::DropFileAndFormat() {
  CloseWavFile();
  FreeSourceFormat(s_);
}

// The loader closes its own file: until the data chunk is found nKind may still name another
// kind of handle.
void WavLoad::CloseWavFile() {
  if (s_.hFile == nullptr) return;
  mmioClose(file(), 0);
  s_.hFile = nullptr;
}

}  // namespace

int CDSBuffer::LoadWav() {
  Term();
  WavLoad load(*this);
  const bool ready = load.OpenFile() && load.FindWaveForm() && load.ReadFormat() && load.LeaveFormat() &&
                     load.FindData() && load.ChooseFormat() && load.OpenConverter() && load.PredictSize() &&
                     load.CreateBuffer();
  if (!ready) {
    load.DropFileAndFormat();
    return 1;
  }
  const bool filled = load.ReadData() && load.Lock() && load.Convert() && load.UnlockBuffer();
  if (filled) CloseDecoder();
  FreeData(*this);
  return filled ? 0 : 1;
}
