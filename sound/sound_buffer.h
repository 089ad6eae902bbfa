// CDSBuffer: one sound of a chart. The audio of one file is decoded to PCM once, at load time,
// and held whole in one static sound buffer, so that playback can start it at any moment
// without further work. Nothing is streamed.
//
// Where the parts live:
//   sound_buffer.cpp         the object, Term with CloseFile and CloseDecoder, CreateDSB
//   wav_loader.cpp           LoadWav: RIFF/WAVE files of any encoding, through the ACM
//   xa_loader.cpp            LoadXA: XA files, through xacodec
//   other_format_loader.cpp  LoadOtherFormat: Ogg Vorbis, Opus, FLAC and MP3 files
//   sound_loading.cpp        SetFileName and Load (the choice of loader, and the fallback to
//                            other extensions when the named file does not exist)
//   sound_control.cpp        Play, Stop, IsPlaying, Pause, Resume, ClearPause
//
// Ownership: the object owns pDSB (one reference) and, while a load runs, hFile, hDecoder,
// pData and pSrcFormat; pDS belongs to the device. After a successful load only pDSB is held.
// Every operation returns 0 for success and 1 for failure unless it says otherwise; loaders
// write their failures to the debug log. Used from one thread.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dsound/dsound.h"
#include "platform/windows_types.h"

struct DecodedAhead;

constexpr int kSoundFileNameBytes = 260;  // 259 characters and the terminating NUL

// Which loader opened hFile and hDecoder, and so how Term closes them.
constexpr std::int32_t kSoundKindNone = 0;
constexpr std::int32_t kSoundKindWav = 1;    // multimedia-I/O file, ACM stream
constexpr std::int32_t kSoundKindXa = 2;     // C stream, xacodec decoder
constexpr std::int32_t kSoundKindOther = 3;  // C stream, whole-file decoder of msacm32

class CDSBuffer {
 public:
  explicit CDSBuffer(IDirectSound* device);
  ~CDSBuffer();  // Term
  CDSBuffer(const CDSBuffer&) = delete;
  CDSBuffer& operator=(const CDSBuffer&) = delete;

  // Release. Term always returns 0; the close steps return 1 when nKind does not say how.
  int Term();
  int CloseFile();
  int CloseDecoder();

  // Creates the secondary buffer for wfxPcm, SoundBufferLength(wfxPcm, nBytes) long.
  int CreateDSB(DWORD nBytes);

  // Loaders: each starts with Term, so loading again replaces the old sound.
  int LoadWav();
  int LoadXA();
  int LoadOtherFormat();

  // Copies at most 259 characters of path.
  void SetFileName(const char* path);
  // LoadXA, then LoadWav, then LoadOtherFormat; chosen by content, not by extension.
  int Load();

  // Playback. Play restarts the sound from its beginning; Stop, Pause keep the position. The
  // calls given a timer reading (timeGetTime) take effect on the sound device's sample for it,
  // a constant delay later, so that sounds keep the time between their readings to the sample;
  // the others take effect at the device's next mix.
  int Play();
  int PlayAt(DWORD nTick);  // as Play, the sound playing on until its restart
  int Stop();
  int IsPlaying();  // 1 playing, 0 not
  int Pause(DWORD nTick);    // remembers whether it played, then stops at nTick; 0 or 1
  void Resume(DWORD nTick);  // plays on at full volume from nTick if it played at the pause
  void ClearPause();

  char szFileName[kSoundFileNameBytes];
  IDirectSoundBuffer* pDSB;     // the secondary buffer; one reference; null while there is none
  IDirectSoundBuffer* pDSBNew;  // receives the buffer from creation; not a reference of its own
  IDirectSound* pDS;            // the device; not owned
  std::int32_t bWasPlaying;     // 1 when the sound played at the last Pause
  BYTE* pData;                  // the encoded data while a load runs (std::malloc)
  DWORD nDataBytes;             // bytes at pData
  DWORD nBufferBytes;           // size of pDSB in bytes, as the buffer reports it
  void* hFile;                  // HMMIO (kind 1) or FILE* (kinds 2, 3); null when none is open
  void* hDecoder;               // HACMSTREAM (1), xacodec handle (2), HSOUNDFILEDECODER (3)
  WAVEFORMATEX* pSrcFormat;     // the WAV file's format chunk (WAV loading only)
  WAVEFORMATEX wfxPcm;          // the PCM format of pDSB
  DWORD nSrcBytes;              // declared size of the encoded data, in bytes
  DWORD nPcmBytes;              // PCM bytes the converter predicts for the whole encoded data
  std::int32_t nKind;           // kSoundKind*: set by the loaders, never reset
  DecodedAhead* pAhead;         // on a worker, the load being made ahead (decode_ahead.h); not owned
};

// The file that Load opens for the name `name`: the name itself, or, when it names no file, the
// first of the other extensions charts use that does.
std::string SoundFileToLoad(const char* name);

// The buffer length for nBytes of PCM: at least 150 ms, raised to whole blocks. 0 when the
// format has no byte rate or block size, or when the length does not fit 32 bits.
DWORD SoundBufferLength(const WAVEFORMATEX& format, DWORD nBytes);
