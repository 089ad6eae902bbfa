// CDSound: the device, its primary format, the looping silent buffer and the sound slots.
#include "sound/sound_device.h"

#include "sound/buffer_access.h"
#include "sound/debug_log.h"

namespace {

constexpr int kSilentSeconds = 2;
constexpr DWORD kSilentBufferFlags = DSBCAPS_STATIC | DSBCAPS_LOCSOFTWARE | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME |
                                     DSBCAPS_GLOBALFOCUS | DSBCAPS_GETCURRENTPOSITION2;  // 0x180CA

WAVEFORMATEX PrimaryFormat() {
  WAVEFORMATEX format = {};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = 2;
  format.nSamplesPerSec = 44100;
  // 44,100 frames a second of 4 bytes each: two channels of 16 bits.
  format.nAvgBytesPerSec = 176400;
  format.nBlockAlign = 4;
  format.wBitsPerSample = 16;
  return format;
}

// Nulling the pointer makes a second release do nothing, so Term can run again from the
// destructor.
template <typename Interface>
void ReleaseInterface(Interface*& held) {
  if (held == nullptr) return;
  held->Release();
  held = nullptr;
}

}  // namespace

CDSound::CDSound()
    : hWnd(nullptr), pDS(nullptr), pPrimary(nullptr), pSilent(nullptr), pSilentNew(nullptr), wfxPrimary{}, pBuffer{} {}

CDSound::~CDSound() { Term(); }

// Stops at the first step that fails; what was made by then stays in the members until Term
// releases it.
int CDSound::Init(HWND window) {
  hWnd = window;
  if (FAILED(DirectSoundCreate(nullptr, &pDS, nullptr))) return 1;
  // Setting the primary buffer's format below needs at least priority level.
  if (FAILED(pDS->SetCooperativeLevel(hWnd, DSSCL_PRIORITY))) return 2;
  // A primary buffer is described without size or format: both fields stay zero, and SetFormat
  // gives the format afterwards.
  DSBUFFERDESC desc = {};
  desc.dwSize = kDsBufferDescBytes;
  desc.dwFlags = DSBCAPS_PRIMARYBUFFER;
  wfxPrimary = PrimaryFormat();
  decodedSounds.SetOutputFormat(wfxPrimary);
  if (FAILED(pDS->CreateSoundBuffer(&desc, &pPrimary, nullptr))) return 3;
  if (FAILED(pPrimary->SetFormat(&wfxPrimary))) return 4;
  if (CreateSilentBuffer(kSilentSeconds) != 0) return 5;
  if (PlaySilentBuffer() != 0) return 6;
  return 0;
}

// A lost buffer is not restored here: the silent buffer is made once, at start-up.
int CDSound::CreateSilentBuffer(int nSeconds) {
  // Init fills wfxPrimary before it creates pPrimary, so a non-null pPrimary also means that the
  // format used below is set.
  if (pDS == nullptr || pPrimary == nullptr) return 1;
  ReleaseInterface(pSilent);
  pSilentNew = nullptr;
  WAVEFORMATEX format = wfxPrimary;
  // For two seconds, 176,400 * 2 = 352,800 bytes, a whole number of 4-byte frames.
  const DWORD nBytes = wfxPrimary.nAvgBytesPerSec * static_cast<DWORD>(nSeconds);
  DSBUFFERDESC desc = {};
  desc.dwSize = kDsBufferDescBytes;
  desc.dwFlags = kSilentBufferFlags;
  desc.dwBufferBytes = nBytes;
  desc.lpwfxFormat = &format;
  const HRESULT created = pDS->CreateSoundBuffer(&desc, &pSilentNew, nullptr);
  if (FAILED(created)) {
    LogDSResult(created);
    DebugLog("CDSound::CreateSilentBuffer CreateDSBError\n");
    return 1;
  }
  // From here pSilent owns the one reference, so a failed lock or unlock below leaves the buffer
  // for Term or the next call to release.
  pSilent = pSilentNew;
  LPVOID block = nullptr;
  DWORD blockBytes = 0;
  // A lock of the whole buffer from offset 0 does not wrap, so no second block is asked for.
  if (FAILED(pSilent->Lock(0, nBytes, &block, &blockBytes, nullptr, nullptr, DSBLOCK_ENTIREBUFFER))) {
    DebugLog("CDSound::CreateSilentBuffer LockError\n");
    return 1;
  }
  FillSilence(wfxPrimary, block, blockBytes);
  if (FAILED(pSilent->Unlock(block, blockBytes, nullptr, 0))) {
    DebugLog("CDSound::CreateSilentBuffer UnlockError\n");
    return 1;
  }
  return 0;
}

int CDSound::PlaySilentBuffer() {
  if (pSilent == nullptr) return 1;
  return FAILED(pSilent->Play(0, 0, DSBPLAY_LOOPING)) ? 1 : 0;
}

int CDSound::StopSilentBuffer() {
  if (pSilent == nullptr) return 1;
  return FAILED(pSilent->Stop()) ? 1 : 0;
}

int CDSound::Compact() {
  if (pDS == nullptr) return 1;
  return FAILED(pDS->Compact()) ? 1 : 0;
}

// Can be called at any stage, even before Init: null members and empty slots are skipped, and the
// result of stopping a missing silent buffer is ignored. The device goes last because the buffers
// were created from it.
int CDSound::Term() {
  StopSilentBuffer();
  ReleaseInterface(pSilent);
  pSilentNew = nullptr;
  for (CDSBuffer*& slot : pBuffer) {
    if (slot == nullptr) continue;
    slot->Term();
    delete slot;
    slot = nullptr;
  }
  decodedSounds.Clear();
  ReleaseInterface(pPrimary);
  ReleaseInterface(pDS);
  return 0;
}
