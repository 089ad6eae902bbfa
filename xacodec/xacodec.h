// xacodec: the XA sound decoder the program imports. An XA file is a 32-byte header
// (XaFileHeader) followed by a body of 4-bit ADPCM sound groups; docs/xa-format.md defines
// both. The decoder turns a whole body into 16-bit PCM, mono or stereo, at the header's rate.
//
// The four operations, each checking its arguments first and changing nothing on failure
// except that it zeroes its outputs:
//   xaDecodeOpen     header -> decoder handle (null when the header is refused) + PCM format
//   xaDecodeSize     body size -> PCM size in bytes of that body
//   xaDecodeConvert  a body in memory -> its PCM, written from the destination's start
//   xaDecodeClose    releases the handle; a null handle is ignored
//
// A frame is one sample of every channel: 2 bytes in mono, 4 in stereo (left first).
// A handle is used from one thread at a time; distinct handles are independent. The decoder
// allocates nothing but the handle itself.
#pragma once

#include "platform/windows_types.h"

constexpr DWORD kXaFileHeaderBytes = 32;

// The file header exactly as stored at the start of the file (little-endian). The program
// reads szMagic, nBodyBytes, nSamples and nChannels; the other bytes belong to the decoder.
#pragma pack(push, 1)
struct XaFileHeader {
  char szMagic[4];        // "KWD1", no terminating NUL
  DWORD nBodyBytes;       // size of the body, which follows the header at offset 32
  DWORD nSamples;         // frames of the decoded sound (samples per channel)
  BYTE abSampleRate[3];   // frames per second, 24-bit little-endian, 8,000 to 192,000
  BYTE nChannels;         // 1 or 2
  BYTE nCoding;           // kXaCodingAdpcm4; the only coding there is
  BYTE abReserved[15];    // zero
};
#pragma pack(pop)
static_assert(sizeof(XaFileHeader) == kXaFileHeaderBytes, "the XA file header is 32 bytes");

constexpr BYTE kXaCodingAdpcm4 = 1;

// One conversion request, filled by the caller with zeroes and then the four inputs. The
// sizes are 32-bit; the pointers are pointer-sized, so on a 64-bit build the record is not six
// 32-bit fields but 8 + 4 + 4 + 8 + 4 + 4 bytes.
struct XaStreamHeader {
  const BYTE* pbSrc;      // start of the body in memory
  DWORD cbSrcLength;      // bytes readable at pbSrc
  DWORD cbSrcLengthUsed;  // out: body bytes decoded (whole sound groups)
  BYTE* pbDst;            // where the PCM goes
  DWORD cbDstLength;      // bytes writable at pbDst
  DWORD cbDstLengthUsed;  // out: PCM bytes written
};

typedef struct XaDecoder* HXADECODER;

extern "C" {

// Checks the header and, when it describes a sound this decoder can produce, fills
// *pcmFormat (WAVE_FORMAT_PCM, 16 bits, the header's channels and rate, nAvgBytesPerSec set)
// and returns a new handle. Refused: a wrong magic, channels other than 1 or 2, a rate outside
// 8,000 to 192,000 Hz, an unknown coding, non-zero reserved bytes, a body size other than the
// exact number of sound groups the frame count needs, and a PCM size beyond 32 bits.
HXADECODER xaDecodeOpen(const XaFileHeader* header, WAVEFORMATEX* pcmFormat);

// Stores in *pcmBytes the PCM size of a body of bodyBytes bytes: the header's frames times
// the frame size (the padding of the last sound group is not part of the sound). Returns
// non-zero on success, 0 when bodyBytes is not the body size the header declared.
BOOL xaDecodeSize(HXADECODER decoder, DWORD bodyBytes, DWORD* pcmBytes);

// Decodes the body at pbSrc from its beginning and writes its PCM from pbDst onwards, then
// fills the two "used" fields. Reads no more than cbSrcLength bytes and no more than the
// declared body; a source shorter than the body yields the PCM of the whole sound groups it
// holds. Returns non-zero on success; 0, with nothing written and both "used" fields zero,
// when the PCM would not fit in cbDstLength, a pointer is missing or a sound group carries a
// reserved filter or shift value. Bytes of the destination past cbDstLengthUsed are left as
// they were.
BOOL xaDecodeConvert(HXADECODER decoder, XaStreamHeader* stream);

void xaDecodeClose(HXADECODER decoder);

}  // extern "C"
