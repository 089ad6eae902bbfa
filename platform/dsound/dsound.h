// Stand-in for DirectSound: a software mixer on the SDL2 audio device.
//
//   DirectSoundCreate                         the default device; fails when none can be opened
//   IDirectSound: SetCooperativeLevel, CreateSoundBuffer, DuplicateSoundBuffer, Compact, AddRef,
//                 Release
//   IDirectSoundBuffer: GetCaps, Lock, Unlock, Play, Stop, GetStatus, GetCurrentPosition,
//                       SetCurrentPosition, SetVolume, SetFormat, Restore, AddRef, Release
//
// Secondary buffers are static PCM buffers: 8 or 16 bits, 1 or 2 channels, 8,000 to 192,000 Hz.
// The primary buffer only carries the output format. Positions and sizes are bytes of the
// buffer's own format. Results are DirectSound's codes below.
//
// A buffer that plays to its end stops there and goes back to position 0; Stop keeps the
// position. GetCaps reports the creation flags with DSBCAPS_LOCSOFTWARE added. SetFormat and
// Compact need DSSCL_PRIORITY (else DSERR_PRIOLEVELNEEDED); the primary buffer cannot be
// locked. What Unlock hands over is what plays: until a buffer's first Unlock it plays silence.
// The blocks Lock hands out may be written only until Unlock, as DirectSound requires: a
// buffer may then play from them.
//
// A duplicate (DuplicateSoundBuffer) shares the original's bytes and has its own position,
// volume and play state; it starts stopped at position 0 with the original's volume. Partial:
// bytes that buffers share are read-only, so Lock of any of them returns DSERR_INVALIDCALL
// until only one buffer holds them.
//
// Extension of this layer (not Win32):
//   DSoundBufferTakeBytes   a locked secondary buffer takes a block of the C heap as its bytes,
//                           where its caller would otherwise copy that block into the locked
//                           bytes and free it
//   DSoundMakeDeviceCopy    the conversion Unlock makes for the mixer, made beforehand on any
//                           thread, for DSoundBufferTakeBytes to hand over with the bytes
//   DSoundBufferPlayAt,     a start or stop given the timer reading (timeGetTime) it belongs
//   DSoundBufferStopAt      to, which takes effect on the device's frame for that reading, a
//                           constant delay later (DSoundScheduleDelayMs), so that sounds timed
//                           apart are that far apart in the mix; a plain Play or Stop takes
//                           effect at the next mix pass
//
// The interfaces are called from one thread; the mixer runs on SDL's audio thread and the
// layer guards what they share. Headless operation and test controls: dsound_control.h.
#pragma once

#include "platform/windows_types.h"

constexpr HRESULT DS_OK = 0;
constexpr HRESULT DSERR_ALLOCATED = static_cast<HRESULT>(0x8878000A);
constexpr HRESULT DSERR_CONTROLUNAVAIL = static_cast<HRESULT>(0x8878001E);
constexpr HRESULT DSERR_INVALIDCALL = static_cast<HRESULT>(0x88780032);
constexpr HRESULT DSERR_PRIOLEVELNEEDED = static_cast<HRESULT>(0x88780046);
constexpr HRESULT DSERR_BADFORMAT = static_cast<HRESULT>(0x88780064);
constexpr HRESULT DSERR_BUFFERLOST = static_cast<HRESULT>(0x88780096);
constexpr HRESULT DSERR_UNINITIALIZED = static_cast<HRESULT>(0x887800AA);
constexpr HRESULT DSERR_BUFFERTOOSMALL = static_cast<HRESULT>(0x887800B4);
constexpr HRESULT DSERR_DS8_REQUIRED = static_cast<HRESULT>(0x887800BE);
constexpr HRESULT DSERR_INVALIDPARAM = static_cast<HRESULT>(0x80070057);
constexpr HRESULT DSERR_UNSUPPORTED = static_cast<HRESULT>(0x80004001);
constexpr HRESULT DSERR_NOAGGREGATION = static_cast<HRESULT>(0x80040110);
constexpr HRESULT DSERR_OUTOFMEMORY = static_cast<HRESULT>(0x8007000E);
constexpr HRESULT DSERR_GENERIC = static_cast<HRESULT>(0x80004005);
constexpr HRESULT DSERR_NODRIVER = static_cast<HRESULT>(0x88780078);

// Cooperative levels.
constexpr DWORD DSSCL_NORMAL = 1;
constexpr DWORD DSSCL_PRIORITY = 2;

// Buffer capabilities (DSBUFFERDESC::dwFlags, DSBCAPS::dwFlags).
constexpr DWORD DSBCAPS_PRIMARYBUFFER = 0x00000001;
constexpr DWORD DSBCAPS_STATIC = 0x00000002;
constexpr DWORD DSBCAPS_LOCSOFTWARE = 0x00000008;
constexpr DWORD DSBCAPS_CTRLPAN = 0x00000040;
constexpr DWORD DSBCAPS_CTRLVOLUME = 0x00000080;
constexpr DWORD DSBCAPS_GLOBALFOCUS = 0x00008000;
constexpr DWORD DSBCAPS_GETCURRENTPOSITION2 = 0x00010000;

constexpr DWORD DSBPLAY_LOOPING = 0x00000001;
constexpr DWORD DSBSTATUS_PLAYING = 0x00000001;
constexpr DWORD DSBSTATUS_LOOPING = 0x00000004;
constexpr DWORD DSBLOCK_ENTIREBUFFER = 0x00000002;

constexpr LONG DSBVOLUME_MAX = 0;       // hundredths of a decibel: full volume
constexpr LONG DSBVOLUME_MIN = -10000;  // silent

constexpr DWORD DSBSIZE_MIN = 4;
constexpr DWORD DSBSIZE_MAX = 0x0FFFFFFF;

// dwSize is 36 (or 20, the older form without guid3DAlgorithm) as Win32 callers set it,
// whatever sizeof says on this machine.
struct DSBUFFERDESC {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwBufferBytes;
  DWORD dwReserved;
  WAVEFORMATEX* lpwfxFormat;
  GUID guid3DAlgorithm;
};
constexpr DWORD kDsBufferDescBytes = 36;
constexpr DWORD kDsBufferDescBytesOld = 20;

struct DSBCAPS {
  DWORD dwSize;  // 20
  DWORD dwFlags;
  DWORD dwBufferBytes;
  DWORD dwUnlockTransferRate;
  DWORD dwPlayCpuOverhead;
};
constexpr DWORD kDsBufferCapsBytes = 20;

struct DSoundDevice;
struct DSoundVoice;

class IDirectSoundBuffer {
 public:
  HRESULT GetCaps(DSBCAPS* caps);
  HRESULT Lock(DWORD offsetBytes, DWORD bytes, LPVOID* block1, DWORD* block1Bytes, LPVOID* block2,
               DWORD* block2Bytes, DWORD flags);
  HRESULT Unlock(LPVOID block1, DWORD block1Bytes, LPVOID block2, DWORD block2Bytes);
  HRESULT Play(DWORD reserved, DWORD priority, DWORD flags);
  HRESULT Stop();
  HRESULT GetStatus(DWORD* status);
  HRESULT GetCurrentPosition(DWORD* playBytes, DWORD* writeBytes);
  HRESULT SetCurrentPosition(DWORD playBytes);
  HRESULT SetVolume(LONG hundredthsDb);
  HRESULT SetFormat(const WAVEFORMATEX* format);
  HRESULT Restore();
  ULONG AddRef();
  ULONG Release();

 private:
  friend struct DSoundDevice;
  friend HRESULT DSoundBufferTakeBytes(IDirectSoundBuffer*, void*, DWORD, void*);
  friend HRESULT DSoundBufferPlayAt(IDirectSoundBuffer*, DWORD, DWORD, BOOL);
  friend HRESULT DSoundBufferStopAt(IDirectSoundBuffer*, DWORD);
  IDirectSoundBuffer() = default;
  ~IDirectSoundBuffer() = default;
  DSoundVoice* voice_ = nullptr;
};

class IDirectSound {
 public:
  HRESULT SetCooperativeLevel(HWND window, DWORD level);
  HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer, void* outer);
  HRESULT DuplicateSoundBuffer(IDirectSoundBuffer* original, IDirectSoundBuffer** duplicate);
  HRESULT Compact();
  ULONG AddRef();
  ULONG Release();

 private:
  friend struct DSoundDevice;
  friend HRESULT DirectSoundCreate(const GUID*, IDirectSound**, void*);
  friend DWORD DSoundScheduleDelayMs(IDirectSound*);
  friend bool DSoundTakesTimedCallsAhead(IDirectSound*);
  friend std::uint64_t DSoundFramesMixed(IDirectSound*);
  IDirectSound() = default;
  ~IDirectSound() = default;
  DSoundDevice* device_ = nullptr;
};

// The default device when `device` is null. DSERR_NODRIVER when no output can be opened.
HRESULT DirectSoundCreate(const GUID* device, IDirectSound** sound, void* outer);

// Between a Lock of the whole buffer and its Unlock, or before the buffer's first Lock: `block`,
// from std::malloc and exactly the buffer's size, becomes the buffer's bytes, and so the block
// that Unlock is to be given; the bytes it replaces are freed. A buffer created and handed its
// bytes before any Lock never allocates bytes of its own. `deviceCopy`, when given, is
// DSoundMakeDeviceCopy's copy of `block`, which the next Unlock hands to the mixer instead of
// converting the bytes again (so nothing may write them before it). DSERR_INVALIDPARAM for a
// null block, another size, the primary buffer or a copy for a buffer in the device format,
// DSERR_INVALIDCALL while a duplicate shares the bytes; block and copy then stay the caller's.
HRESULT DSoundBufferTakeBytes(IDirectSoundBuffer* buffer, void* block, DWORD blockBytes, void* deviceCopy = nullptr);

// What Unlock would make of `size` bytes (whole blocks) of `format` for the mixer, made on any
// thread and without a buffer: *copy is the converted copy, null when the format is the
// device's own (44,100 Hz, 16-bit stereo), which the mixer reads as it is. A copy no buffer
// took is freed with DSoundFreeDeviceCopy. DSERR_BADFORMAT and DSERR_INVALIDPARAM as for
// CreateSoundBuffer's format, DSERR_INVALIDPARAM for null pointers or a partial block.
HRESULT DSoundMakeDeviceCopy(const WAVEFORMATEX* format, const void* bytes, DWORD size, void** copy);
void DSoundFreeDeviceCopy(void* copy);

// Play as Play(0, 0, flags) does, but on the device frame that the timer reading `tickMs` falls
// on, DSoundScheduleDelayMs later (or at the next mix pass, when that frame is mixed already).
// With `fromStart` the sound starts from its beginning there, and a sound that is playing plays
// on until then; without it the sound plays on from its position, and one still playing (a
// timed stop yet to come) is left playing. DSERR_INVALIDCALL for the primary buffer.
HRESULT DSoundBufferPlayAt(IDirectSoundBuffer* buffer, DWORD flags, DWORD tickMs, BOOL fromStart);

// Stop, on the device frame for the timer reading `tickMs`, where the buffer then is. Timed
// starts on later frames are dropped (a sound handed over ahead of a pause is not heard); one
// on that frame itself starts and stops at once, held at its beginning for a resume.
HRESULT DSoundBufferStopAt(IDirectSoundBuffer* buffer, DWORD tickMs);

// The constant delay, in ms, from a timed start's reading to the time it is mixed at: 12 on a
// sound device, 0 offline (where a caller pulls the sound that follows its clock).
DWORD DSoundScheduleDelayMs(IDirectSound* sound);

// Whether the device keeps its own line from the clock to frames, so that timed calls made
// ahead of their readings land on their frames; offline (DSoundOutput::kOffline) a timed call
// is placed against the next pull, and is made once its time has come.
bool DSoundTakesTimedCallsAhead(IDirectSound* sound);
