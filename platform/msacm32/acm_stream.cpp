// The ACM entry points: format suggestion, and streams that remember a source format and
// convert whole sounds through libsndfile. PCM that is already in the destination format is
// copied as it stands, without libsndfile.
#include <algorithm>
#include <cstring>
#include <new>

#include "platform/handle_table_private.h"
#include "platform/msacm32/memory_sound_file_private.h"
#include "platform/msacm32/msacm32.h"
#include "platform/msacm32/source_format_private.h"

// Negotiates the PCM format a compressed or PCM source decodes to, and converts whole sounds to
// it. acmStreamOpen stores the parsed source and its PCM format in a stream, and g_streams records
// the handle so that later calls can check it before they use it. A caller's header is then
// prepared, converted and unprepared with that same stream, and acmStreamClose ends the stream's
// life. Conversion either copies the bytes or decodes them through a MemorySoundFile that exists
// for one call, so no decoding state carries over from one header to the next.
struct HACMSTREAM__ {
  SourceFormat source;
  WAVEFORMATEX pcm;
};

namespace {

constexpr DWORD kSuggestFieldFlags = ACM_FORMATSUGGESTF_WFORMATTAG | ACM_FORMATSUGGESTF_NCHANNELS |
                                     ACM_FORMATSUGGESTF_NSAMPLESPERSEC | ACM_FORMATSUGGESTF_WBITSPERSAMPLE;
// These flags are accepted but change nothing: each conversion takes its header's source as one
// complete sound.
constexpr DWORD kConvertFlags = ACM_STREAMCONVERTF_BLOCKALIGN | ACM_STREAMCONVERTF_START | ACM_STREAMCONVERTF_END;

// The open streams. A handle is dereferenced only after it is found here.
HandleTable<HACMSTREAM__> g_streams;

// True when every field that `flags` fixes in `wanted` agrees with `suggested`: the converter
// produces only its suggested format.
bool FixedFieldsAgree(const WAVEFORMATEX& wanted, const WAVEFORMATEX& suggested, DWORD flags) {
  // A field whose flag is not set is never compared, so the caller may leave it unfilled. With
  // only the channel flag set, a wish for 1 channel against a suggestion of 2 is refused, whatever
  // the rates are.
  if ((flags & ACM_FORMATSUGGESTF_WFORMATTAG) && wanted.wFormatTag != suggested.wFormatTag) return false;
  if ((flags & ACM_FORMATSUGGESTF_NCHANNELS) && wanted.nChannels != suggested.nChannels) return false;
  if ((flags & ACM_FORMATSUGGESTF_NSAMPLESPERSEC) && wanted.nSamplesPerSec != suggested.nSamplesPerSec) return false;
  if ((flags & ACM_FORMATSUGGESTF_WBITSPERSAMPLE) && wanted.wBitsPerSample != suggested.wBitsPerSample) return false;
  return true;
}

bool SamePcm(const WAVEFORMATEX& a, const WAVEFORMATEX& b) {
  // cbSize is left out of the comparison, so its value in the caller's format does not matter.
  return a.wFormatTag == b.wFormatTag && a.nChannels == b.nChannels && a.nSamplesPerSec == b.nSamplesPerSec &&
         a.nAvgBytesPerSec == b.nAvgBytesPerSec && a.nBlockAlign == b.nBlockAlign &&
         a.wBitsPerSample == b.wBitsPerSample;
}

bool PreparedFor(HACMSTREAM stream, const ACMSTREAMHEADER* header) {
  // The handle is compared too, so a header prepared for one stream is refused by another.
  return (header->fdwStatus & ACMSTREAMHEADER_STATUSF_PREPARED) != 0 &&
         header->dwReservedDriver[0] == reinterpret_cast<DWORD_PTR>(stream);
}

// 8- and 16-bit PCM converts to itself: libsndfile would hand back the very bytes it read.
bool ConvertsToItself(const HACMSTREAM__& stream) {
  return stream.source.coding == SourceCoding::kPcm &&
         stream.source.header.wBitsPerSample == stream.pcm.wBitsPerSample;
}

// Whole frames, as many as both the source and the destination hold; a partial last frame of
// the source is not used.
void CopyPcm(const HACMSTREAM__& stream, ACMSTREAMHEADER* header) {
  const DWORD frameBytes = stream.pcm.nBlockAlign;
  // With 1003 source bytes, room for 4096 and 4-byte frames, 1003 / 4 * 4 gives 1000 bytes; the
  // last 3 are reported as unused through cbSrcLengthUsed.
  const DWORD bytes = std::min(header->cbSrcLength, header->cbDstLength) / frameBytes * frameBytes;
  std::memcpy(header->pbDst, header->pbSrc, bytes);
  header->cbSrcLengthUsed = bytes;
  header->cbDstLengthUsed = bytes;
}

// Decodes the header's whole source through libsndfile, as one file in memory.
MMRESULT DecodePcm(const HACMSTREAM__& stream, ACMSTREAMHEADER* header) {
  // The head is built from the stored format record and announces cbSrcLength bytes of data. The
  // body is read where it lies in pbSrc, so that buffer must stay valid throughout the call.
  MemorySoundFile file(WaveFileHead(stream.source.record, header->cbSrcLength), header->pbSrc, header->cbSrcLength);
  // ReadPcm lays out frames by the channel count libsndfile found, so a count other than the
  // stream's would give the caller frames of the wrong size.
  if (!file.Open() || file.info().channels != stream.pcm.nChannels) return ACMERR_NOTPOSSIBLE;
  header->cbDstLengthUsed = file.ReadPcm(header->pbDst, header->cbDstLength, stream.pcm.wBitsPerSample);
  // Must follow ReadPcm, since it reports how far into the body reading has got.
  header->cbSrcLengthUsed = file.BodyBytesRead();
  return MMSYSERR_NOERROR;
}

// Shared argument checks of the three header calls.
MMRESULT CheckHeaderCall(HACMSTREAM stream, const ACMSTREAMHEADER* header) {
  // The handle is checked before the header, so a bad handle is reported even when the header is
  // null.
  if (!g_streams.Contains(stream)) return MMSYSERR_INVALHANDLE;
  if (header == nullptr || header->cbStruct < kAcmStreamHeaderBytes) return MMSYSERR_INVALPARAM;
  return MMSYSERR_NOERROR;
}

}  // namespace

MMRESULT acmFormatSuggest(HACMDRIVER driver, const WAVEFORMATEX* source, WAVEFORMATEX* destination,
                          DWORD destinationBytes, DWORD flags) {
  if (driver != nullptr) return MMSYSERR_INVALHANDLE;
  if (source == nullptr || destination == nullptr || destinationBytes < sizeof(WAVEFORMATEX)) return MMSYSERR_INVALPARAM;
  if ((flags & ~kSuggestFieldFlags) != 0) return MMSYSERR_INVALFLAG;
  SourceFormat format;
  if (!ParseSourceFormat(source, format)) return ACMERR_NOTPOSSIBLE;
  const WAVEFORMATEX suggested = SuggestedPcm(format);
  // `destination` is input as well as output: its fixed fields are read here before the suggestion
  // overwrites them. On refusal it keeps its contents.
  if (!FixedFieldsAgree(*destination, suggested, flags)) return ACMERR_NOTPOSSIBLE;
  *destination = suggested;
  return MMSYSERR_NOERROR;
}

MMRESULT acmStreamOpen(HACMSTREAM* stream, HACMDRIVER driver, const WAVEFORMATEX* source,
                       const WAVEFORMATEX* destination, WAVEFILTER* filter, DWORD_PTR callback,
                       DWORD_PTR instance, DWORD flags) {
  (void)instance;  // only meaningful with a callback, which is refused
  // Errors found in these argument checks leave *stream as it was; later ones leave it null.
  if (driver != nullptr) return MMSYSERR_INVALHANDLE;
  if (stream == nullptr || source == nullptr || destination == nullptr || filter != nullptr || callback != 0) {
    return MMSYSERR_INVALPARAM;
  }
  if ((flags & ~ACM_STREAMOPENF_NONREALTIME) != 0) return MMSYSERR_INVALFLAG;
  *stream = nullptr;
  SourceFormat format;
  if (!ParseSourceFormat(source, format)) return ACMERR_NOTPOSSIBLE;
  const WAVEFORMATEX pcm = SuggestedPcm(format);
  // Only the exact format acmFormatSuggest would give is accepted, so no resampling or remixing is
  // ever needed.
  if (!SamePcm(*destination, pcm)) return ACMERR_NOTPOSSIBLE;
  // The format is copied into the stream, which the caller owns until acmStreamClose deletes it.
  HACMSTREAM opened = new (std::nothrow) HACMSTREAM__{format, pcm};
  if (opened == nullptr) return MMSYSERR_NOMEM;
  g_streams.Add(opened);
  *stream = opened;
  return MMSYSERR_NOERROR;
}

MMRESULT acmStreamSize(HACMSTREAM stream, DWORD inputBytes, DWORD* outputBytes, DWORD flags) {
  if (!g_streams.Contains(stream)) return MMSYSERR_INVALHANDLE;
  if (outputBytes == nullptr) return MMSYSERR_INVALPARAM;
  if (flags == ACM_STREAMSIZEF_DESTINATION) return MMSYSERR_NOTSUPPORTED;
  if (flags != ACM_STREAMSIZEF_SOURCE) return MMSYSERR_INVALFLAG;
  const std::uint64_t bytes = MaxFramesOf(stream->source, inputBytes) * stream->pcm.nBlockAlign;
  // The result must fit a DWORD: 1,073,741,824 frames of 4 bytes make 4,294,967,296, one too many,
  // and are refused rather than cut to 0.
  if (bytes > 0xFFFFFFFFu) return ACMERR_NOTPOSSIBLE;
  *outputBytes = static_cast<DWORD>(bytes);
  return MMSYSERR_NOERROR;
}

MMRESULT acmStreamPrepareHeader(HACMSTREAM stream, ACMSTREAMHEADER* header, DWORD flags) {
  const MMRESULT checked = CheckHeaderCall(stream, header);
  if (checked != MMSYSERR_NOERROR) return checked;
  if (flags != 0) return MMSYSERR_INVALFLAG;
  if (header->pbSrc == nullptr || header->pbDst == nullptr) return MMSYSERR_INVALPARAM;
  // Assigned rather than ORed, so a done mark from earlier use is cleared. Preparing again is
  // allowed and binds the header to the stream given last.
  header->fdwStatus = ACMSTREAMHEADER_STATUSF_PREPARED;
  header->dwReservedDriver[0] = reinterpret_cast<DWORD_PTR>(stream);
  return MMSYSERR_NOERROR;
}

MMRESULT acmStreamConvert(HACMSTREAM stream, ACMSTREAMHEADER* header, DWORD flags) {
  const MMRESULT checked = CheckHeaderCall(stream, header);
  if (checked != MMSYSERR_NOERROR) return checked;
  if ((flags & ~kConvertFlags) != 0) return MMSYSERR_INVALFLAG;
  if (!PreparedFor(stream, header)) return ACMERR_UNPREPARED;
  // Cleared first, so that a decode that fails reports nothing used and nothing written.
  header->cbSrcLengthUsed = 0;
  header->cbDstLengthUsed = 0;
  if (ConvertsToItself(*stream)) {
    CopyPcm(*stream, header);
  } else {
    const MMRESULT decoded = DecodePcm(*stream, header);
    if (decoded != MMSYSERR_NOERROR) return decoded;
  }
  // The prepared bit stays set, so the header can be converted again without another prepare.
  header->fdwStatus |= ACMSTREAMHEADER_STATUSF_DONE;
  return MMSYSERR_NOERROR;
}

MMRESULT acmStreamUnprepareHeader(HACMSTREAM stream, ACMSTREAMHEADER* header, DWORD flags) {
  const MMRESULT checked = CheckHeaderCall(stream, header);
  if (checked != MMSYSERR_NOERROR) return checked;
  if (flags != 0) return MMSYSERR_INVALFLAG;
  if (!PreparedFor(stream, header)) return ACMERR_UNPREPARED;
  // Only the prepared bit goes; a done mark stays readable afterwards.
  header->fdwStatus &= ~ACMSTREAMHEADER_STATUSF_PREPARED;
  header->dwReservedDriver[0] = 0;
  return MMSYSERR_NOERROR;
}

MMRESULT acmStreamClose(HACMSTREAM stream, DWORD flags) {
  if (flags != 0) return MMSYSERR_INVALFLAG;
  // Removal comes before the delete and decides who deletes: a second close finds no entry and
  // gets an error instead of freeing twice. Headers must be unprepared before this, because
  // afterwards the handle is refused.
  if (!g_streams.Remove(stream)) return MMSYSERR_INVALHANDLE;
  delete stream;
  return MMSYSERR_NOERROR;
}
