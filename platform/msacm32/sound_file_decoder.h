// Extension of the msacm32 stand-in (not Win32): decoding whole sound files in the formats that
// are not RIFF/WAVE but that charts ship: Ogg Vorbis, Ogg Opus, FLAC and MP3. The file is held
// in memory by the caller; libsndfile decodes it.
//
//   SoundFileDecodeOpen     decodes the whole file at once and gives its PCM format: 16 bits,
//                           the file's channels (1 or 2) and rate
//   SoundFileDecodeSize     the exact PCM size in bytes
//   SoundFileDecodeTakePcm  hands the PCM over as a block of the C heap (std::malloc), which
//                           the caller frees or passes on; the decoder then holds none
//   SoundFileDecodeClose
//
// Until it is taken, the PCM lives between Open and Close. Open allocates as decoding goes,
// never by a frame count the file claims, and refuses a sound of more than
// kSoundFileMaxPcmBytes (the largest sound buffer).
// Thread-safe; a decoder is used from one thread at a time.
#pragma once

#include "platform/windows_types.h"
#include "platform/winmm/winmm.h"

struct HSOUNDFILEDECODER__;
typedef HSOUNDFILEDECODER__* HSOUNDFILEDECODER;

constexpr DWORD kSoundFileMaxPcmBytes = 0x0FFFFFFF;

// ACMERR_NOTPOSSIBLE when the bytes are not a sound file of those formats (told first by the
// container's first bytes: "OggS", "fLaC", "ID3" or an MPEG frame's sync; nothing else, RIFF
// included, reaches libsndfile), decode to nothing,
// have more than two channels or decode to more than kSoundFileMaxPcmBytes.
MMRESULT SoundFileDecodeOpen(HSOUNDFILEDECODER* decoder, const BYTE* file, DWORD fileBytes, WAVEFORMATEX* pcmFormat);
MMRESULT SoundFileDecodeSize(HSOUNDFILEDECODER decoder, DWORD* pcmBytes);
// Afterwards the size is 0, and a second take is ACMERR_NOTPOSSIBLE.
MMRESULT SoundFileDecodeTakePcm(HSOUNDFILEDECODER decoder, BYTE** pcm, DWORD* pcmBytes);
MMRESULT SoundFileDecodeClose(HSOUNDFILEDECODER decoder);
