// CDSBuffer as an object: construction, release (Term and its two closing steps) and the
// creation of its secondary buffer, which every loader uses.
#include "sound/sound_buffer.h"

#include <cstdio>
#include <cstring>

#include "platform/msacm32/msacm32.h"
#include "platform/msacm32/sound_file_decoder.h"
#include "platform/winmm/mmio.h"
#include "sound/buffer_access.h"
#include "sound/debug_log.h"
#include "xacodec/xacodec.h"

namespace {

constexpr std::uint64_t kMinBufferMs = 150;
constexpr DWORD kFirstCreateFlags = DSBCAPS_STATIC | DSBCAPS_LOCSOFTWARE | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME |
                                    DSBCAPS_GLOBALFOCUS | DSBCAPS_GETCURRENTPOSITION2;  // 0x180CA
constexpr DWORD kSecondCreateFlags = DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_CTRLVOLUME;    // 0x10080

// The description keeps the pointer, not a copy, so `format` must live until the buffer has been
// created.
DSBUFFERDESC BufferDescription(DWORD flags, DWORD length, WAVEFORMATEX* format) {
  DSBUFFERDESC desc = {};
  desc.dwSize = kDsBufferDescBytes;
  desc.dwFlags = flags;
  desc.dwBufferBytes = length;
  desc.lpwfxFormat = format;
  return desc;
}

}  // namespace

// At 176400 bytes per second and 4-byte blocks, 10000 bytes last 56 ms, so the length becomes
// 26460, the bytes of 150 ms. At 44100 bytes per second and 2-byte blocks, 150 ms is 6615 bytes,
// raised to 6616.
DWORD SoundBufferLength(const WAVEFORMATEX& format, DWORD nBytes) {
  if (format.nAvgBytesPerSec == 0 || format.nBlockAlign == 0) return 0;
  // Worked in 64 bits, because nBytes * 1000 passes 32 bits from about 4.3 million bytes on.
  const std::uint64_t durationMs = static_cast<std::uint64_t>(nBytes) * 1000 / format.nAvgBytesPerSec;
  std::uint64_t length = durationMs < kMinBufferMs ? format.nAvgBytesPerSec * kMinBufferMs / 1000 : nBytes;
  const std::uint64_t partial = length % format.nBlockAlign;
  if (partial != 0) length += format.nBlockAlign - partial;
  return length <= 0xFFFFFFFFu ? static_cast<DWORD>(length) : 0;
}

// Null handles let the Term that opens a loader run on a fresh object and find nothing to release.
CDSBuffer::CDSBuffer(IDirectSound* device)
    : szFileName{},
      pDSB(nullptr),
      pDSBNew(nullptr),
      pDS(device),
      bWasPlaying(0),
      pData(nullptr),
      nDataBytes(0),
      nBufferBytes(0),
      hFile(nullptr),
      hDecoder(nullptr),
      pSrcFormat(nullptr),
      wfxPcm{},
      nSrcBytes(0),
      nPcmBytes(0),
      nKind(kSoundKindNone),
      pAhead(nullptr) {}

CDSBuffer::~CDSBuffer() { Term(); }

// Can be called repeatedly, since each step nulls what it lets go. pDSBNew is only nulled: it
// names the same buffer as pDSB, and a Release through it would be one too many. nKind must still
// describe hFile and hDecoder here, because both close steps choose by it.
int CDSBuffer::Term() {
  if (pDSB != nullptr) {
    pDSB->Stop();
    pDSB->Release();
    pDSB = nullptr;
  }
  pDSBNew = nullptr;
  FreeData(*this);
  FreeSourceFormat(*this);
  CloseFile();
  CloseDecoder();
  return 0;
}

// The handle is untyped, so nKind picks the matching close call; a kind set before its own file is
// open would send the old handle to the wrong library.
int CDSBuffer::CloseFile() {
  if (hFile == nullptr) return 0;
  int result = 0;
  switch (nKind) {
    case kSoundKindWav:
      mmioClose(static_cast<HMMIO>(hFile), 0);
      break;
    case kSoundKindXa:
    case kSoundKindOther:
      std::fclose(static_cast<std::FILE*>(hFile));
      break;
    case kSoundKindNone:
      DebugLog("CDSBuffer::Term hFile Error?\n");
      result = 1;
      break;
    default:
      result = 1;
  }
  hFile = nullptr;
  return result;
}

// Chooses by nKind as CloseFile does. LoadOtherFormat also calls it after a successful load, so
// the later Term finds hDecoder null.
int CDSBuffer::CloseDecoder() {
  if (hDecoder == nullptr) return 0;
  int result = 0;
  switch (nKind) {
    case kSoundKindWav:
      acmStreamClose(static_cast<HACMSTREAM>(hDecoder), 0);
      break;
    case kSoundKindXa:
      xaDecodeClose(static_cast<HXADECODER>(hDecoder));
      break;
    case kSoundKindOther:
      SoundFileDecodeClose(static_cast<HSOUNDFILEDECODER>(hDecoder));
      break;
    case kSoundKindNone:
      DebugLog("CDSBuffer::Term hAcm Error?\n");
      result = 1;
      break;
    default:
      result = 1;
  }
  hDecoder = nullptr;
  return result;
}

// Needs wfxPcm filled in, and Term run beforehand, because pDSB is overwritten without a Release.
int CDSBuffer::CreateDSB(DWORD nBytes) {
  if (pDS == nullptr) {
    DebugLog("CDSBuffer::CreateDSB DSobj==NULL\n");
    return 1;
  }
  const DWORD length = SoundBufferLength(wfxPcm, nBytes);
  if (length == 0) return 1;
  DSBUFFERDESC desc = BufferDescription(kFirstCreateFlags, length, &wfxPcm);
  HRESULT result = pDS->CreateSoundBuffer(&desc, &pDSBNew, nullptr);
  if (result != DS_OK) {
    LogDSResult(result);
    DebugLog("CDSBuffer::CreateDSB 1stCreateFailed\n");
    // The second try drops the static, software-mixing, pan and global-focus requests but keeps
    // volume control, which Resume needs for SetVolume.
    desc = BufferDescription(kSecondCreateFlags, length, &wfxPcm);
    result = pDS->CreateSoundBuffer(&desc, &pDSBNew, nullptr);
    if (result != DS_OK) {
      LogDSResult(result);
      DebugLog("CDSBuffer::CreateDSB CreateDSBError\n");
      return 1;
    }
  }
  // Stored before GetCaps, so that if the query fails the next Term still releases the buffer.
  pDSB = pDSBNew;
  DSBCAPS caps = {};
  caps.dwSize = kDsBufferCapsBytes;
  if (pDSB->GetCaps(&caps) != DS_OK) {
    DebugLog("CDSBuffer::CreateDSB GetCapsError\n");
    return 1;
  }
  // The size the buffer reports, not the one requested, is what the loaders lock and fill.
  nBufferBytes = caps.dwBufferBytes;
  return 0;
}
