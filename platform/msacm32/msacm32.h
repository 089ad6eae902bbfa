// Stand-in for the Audio Compression Manager (msacm32): conversion of the encodings of WAV
// files to PCM. libsndfile decodes.
//
//   acmFormatSuggest        the PCM format a source converts to: the source's channels and rate,
//                           16 bits (8-bit PCM stays 8-bit); ACMERR_NOTPOSSIBLE for a source that
//                           cannot be converted
//   acmStreamOpen           a conversion from a source format to the suggested PCM format
//   acmStreamSize           ACM_STREAMSIZEF_SOURCE: the PCM bytes a source of n bytes decodes to at
//                           most, from the format's block arithmetic; MPEG Layer III from the
//                           declared byte rate (constant bit rate, as WAV writers produce), never
//                           below the lowest bit rate MPEG has, plus one MPEG frame
//   acmStreamPrepareHeader, acmStreamUnprepareHeader
//   acmStreamConvert        decodes the header's whole source and writes its PCM from the start
//                           of the destination, as much as fits; the "used" fields tell how much
//   acmStreamClose
//
// Sources: PCM 8, 16, 24, 32 bits; IEEE float 32, 64 bits; A-law; µ-law; IMA ADPCM; MS ADPCM;
// GSM 6.10 (mono); MPEG Layer III; WAVE_FORMAT_EXTENSIBLE with a PCM, float, A-law or µ-law
// subformat. 1 or 2 channels. A source format record is read as 18 + cbSize bytes, except that
// a WAVE_FORMAT_PCM one is read as its first 16 and its cbSize ignored, as Windows does.
//
// Not provided: drivers (HACMDRIVER must be null), filters, ACM_STREAMOPENF_QUERY and
// ACM_STREAMOPENF_ASYNC (MMSYSERR_INVALFLAG), ACM_STREAMSIZEF_DESTINATION
// (MMSYSERR_NOTSUPPORTED). Each acmStreamConvert call converts its source as a whole sound: a
// stream keeps no decoder state from one call to the next.
// Thread-safe; a stream is used from one thread at a time.
#pragma once

#include <cstdint>

#include "platform/windows_types.h"
#include "platform/winmm/winmm.h"

typedef std::uintptr_t DWORD_PTR;

constexpr WORD WAVE_FORMAT_ADPCM = 0x0002;
constexpr WORD WAVE_FORMAT_IEEE_FLOAT = 0x0003;
constexpr WORD WAVE_FORMAT_ALAW = 0x0006;
constexpr WORD WAVE_FORMAT_MULAW = 0x0007;
constexpr WORD WAVE_FORMAT_IMA_ADPCM = 0x0011;
constexpr WORD WAVE_FORMAT_GSM610 = 0x0031;
constexpr WORD WAVE_FORMAT_MPEGLAYER3 = 0x0055;
constexpr WORD WAVE_FORMAT_EXTENSIBLE = 0xFFFE;

constexpr MMRESULT ACMERR_NOTPOSSIBLE = 512;
constexpr MMRESULT ACMERR_UNPREPARED = 514;

constexpr DWORD ACM_FORMATSUGGESTF_WFORMATTAG = 0x00010000;
constexpr DWORD ACM_FORMATSUGGESTF_NCHANNELS = 0x00020000;
constexpr DWORD ACM_FORMATSUGGESTF_NSAMPLESPERSEC = 0x00040000;
constexpr DWORD ACM_FORMATSUGGESTF_WBITSPERSAMPLE = 0x00080000;

constexpr DWORD ACM_STREAMOPENF_QUERY = 0x00000001;
constexpr DWORD ACM_STREAMOPENF_ASYNC = 0x00000002;
constexpr DWORD ACM_STREAMOPENF_NONREALTIME = 0x00000004;

constexpr DWORD ACM_STREAMSIZEF_SOURCE = 0x00000000;
constexpr DWORD ACM_STREAMSIZEF_DESTINATION = 0x00000001;

constexpr DWORD ACM_STREAMCONVERTF_BLOCKALIGN = 0x00000004;
constexpr DWORD ACM_STREAMCONVERTF_START = 0x00000010;
constexpr DWORD ACM_STREAMCONVERTF_END = 0x00000020;

constexpr DWORD ACMSTREAMHEADER_STATUSF_DONE = 0x00010000;
constexpr DWORD ACMSTREAMHEADER_STATUSF_PREPARED = 0x00020000;

struct HACMDRIVER__;
typedef HACMDRIVER__* HACMDRIVER;
struct HACMSTREAM__;
typedef HACMSTREAM__* HACMSTREAM;
struct WAVEFILTER;  // not provided: callers pass null

// One conversion request. cbStruct is 84, the size Win32 callers set, whatever sizeof says
// on this machine; smaller values are refused.
struct ACMSTREAMHEADER {
  DWORD cbStruct;
  DWORD fdwStatus;
  DWORD_PTR dwUser;
  BYTE* pbSrc;
  DWORD cbSrcLength;
  DWORD cbSrcLengthUsed;
  DWORD_PTR dwSrcUser;
  BYTE* pbDst;
  DWORD cbDstLength;
  DWORD cbDstLengthUsed;
  DWORD_PTR dwDstUser;
  DWORD_PTR dwReservedDriver[10];  // the stand-in keeps the stream a header is prepared for
};
constexpr DWORD kAcmStreamHeaderBytes = 84;

MMRESULT acmFormatSuggest(HACMDRIVER driver, const WAVEFORMATEX* source, WAVEFORMATEX* destination,
                          DWORD destinationBytes, DWORD flags);
MMRESULT acmStreamOpen(HACMSTREAM* stream, HACMDRIVER driver, const WAVEFORMATEX* source,
                       const WAVEFORMATEX* destination, WAVEFILTER* filter, DWORD_PTR callback,
                       DWORD_PTR instance, DWORD flags);
MMRESULT acmStreamSize(HACMSTREAM stream, DWORD inputBytes, DWORD* outputBytes, DWORD flags);
MMRESULT acmStreamPrepareHeader(HACMSTREAM stream, ACMSTREAMHEADER* header, DWORD flags);
MMRESULT acmStreamConvert(HACMSTREAM stream, ACMSTREAMHEADER* header, DWORD flags);
MMRESULT acmStreamUnprepareHeader(HACMSTREAM stream, ACMSTREAMHEADER* header, DWORD flags);
MMRESULT acmStreamClose(HACMSTREAM stream, DWORD flags);
