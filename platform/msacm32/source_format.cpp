// The codings the converter accepts, as a table, and the block arithmetic that bounds what a
// source decodes to. The checks are those libsndfile makes when it opens such a file, done
// here so that a format it would refuse is refused before any buffer is sized for it.
#include "platform/msacm32/source_format_private.h"

#include <cstring>

#include "platform/msacm32/msacm32.h"

namespace {

constexpr DWORD kRecordHeaderBytes = 18;  // WAVEFORMATEX up to and including cbSize
constexpr DWORD kPcmRecordBytes = 16;     // PCMWAVEFORMAT: no cbSize

struct CodingRule {
  WORD formatTag;
  SourceCoding coding;
  WORD maxChannels;
  WORD bits[4];          // accepted wBitsPerSample; 0 ends the list; an empty list accepts any
  bool inExtensible;     // may be the subformat of WAVE_FORMAT_EXTENSIBLE
};

const CodingRule kRules[] = {
    {WAVE_FORMAT_PCM, SourceCoding::kPcm, 2, {8, 16, 24, 32}, true},
    {WAVE_FORMAT_IEEE_FLOAT, SourceCoding::kFloat, 2, {32, 64}, true},
    {WAVE_FORMAT_ALAW, SourceCoding::kALaw, 2, {8}, true},
    {WAVE_FORMAT_MULAW, SourceCoding::kMuLaw, 2, {8}, true},
    {WAVE_FORMAT_IMA_ADPCM, SourceCoding::kImaAdpcm, 2, {4}, false},
    {WAVE_FORMAT_ADPCM, SourceCoding::kMsAdpcm, 2, {4}, false},
    {WAVE_FORMAT_GSM610, SourceCoding::kGsm610, 1, {}, false},
    {WAVE_FORMAT_MPEGLAYER3, SourceCoding::kMpegLayer3, 2, {}, false},
};

// WAVE_FORMAT_EXTENSIBLE adds wValidBitsPerSample, dwChannelMask and the SubFormat GUID, whose
// first two bytes are the subformat's tag and whose other 14 are always these.
constexpr DWORD kExtensibleExtraBytes = 22;
constexpr DWORD kSubFormatOffset = kRecordHeaderBytes + 6;
const BYTE kSubFormatGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                     0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

constexpr DWORD kGsmBlockBytes = 65;
constexpr DWORD kGsmFramesPerBlock = 320;

// MPEG audio: MPEG-1 frames (32 to 48 kHz) hold 1,152 frames of sound and run at 32 kbit/s or
// more; MPEG-2 and 2.5 frames (8 to 24 kHz) hold 576 and run at 8 kbit/s or more.
const DWORD kMpegRates[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};
constexpr DWORD kMpeg1LowestRate = 32000;

WORD ReadWord(const BYTE* bytes) { return static_cast<WORD>(bytes[0] | (bytes[1] << 8)); }

const CodingRule* FindRule(WORD formatTag) {
  for (const CodingRule& rule : kRules) {
    if (rule.formatTag == formatTag) return &rule;
  }
  return nullptr;
}

// The rule of the record's coding, looking through WAVE_FORMAT_EXTENSIBLE.
const CodingRule* RuleOf(const WAVEFORMATEX& header, const BYTE* extra) {
  if (header.wFormatTag != WAVE_FORMAT_EXTENSIBLE) return FindRule(header.wFormatTag);
  if (header.cbSize < kExtensibleExtraBytes) return nullptr;
  const BYTE* subFormat = extra + (kSubFormatOffset - kRecordHeaderBytes);
  if (std::memcmp(subFormat + 2, kSubFormatGuidTail, sizeof kSubFormatGuidTail) != 0) return nullptr;
  const CodingRule* rule = FindRule(ReadWord(subFormat));
  return rule != nullptr && rule->inExtensible ? rule : nullptr;
}

// The zeros that end a list are not sizes: a record of 0 bits must not match them.
bool BitsAccepted(const CodingRule& rule, WORD bits) {
  if (rule.bits[0] == 0) return true;
  for (WORD accepted : rule.bits) {
    if (accepted == 0) break;
    if (accepted == bits) return true;
  }
  return false;
}

bool IsMpegRate(DWORD rate) {
  for (DWORD mpegRate : kMpegRates) {
    if (mpegRate == rate) return true;
  }
  return false;
}

// Frames per block that libsndfile requires of the ADPCM codings, from the block size.
DWORD ImaFramesPerBlock(const WAVEFORMATEX& h) { return 2 * (h.nBlockAlign - 4 * h.nChannels) / h.nChannels + 1; }
DWORD MsAdpcmFramesPerBlock(const WAVEFORMATEX& h) { return 2 * (h.nBlockAlign - 6 * h.nChannels) / h.nChannels; }

// The block layout checks of each coding. `extra` holds header.cbSize bytes.
bool BlocksValid(SourceCoding coding, const WAVEFORMATEX& h, const BYTE* extra) {
  switch (coding) {
    case SourceCoding::kImaAdpcm:
      return h.nBlockAlign > 4 * h.nChannels && h.cbSize >= 2 && ReadWord(extra) == ImaFramesPerBlock(h);
    case SourceCoding::kMsAdpcm:
      return h.nBlockAlign >= 7 * h.nChannels && h.cbSize >= 4 && ReadWord(extra) == MsAdpcmFramesPerBlock(h);
    case SourceCoding::kGsm610:
      return h.nBlockAlign == kGsmBlockBytes;
    case SourceCoding::kMpegLayer3:
      return IsMpegRate(h.nSamplesPerSec);
    default:
      return true;
  }
}

// The PCM byte rate must fit the 32-bit nAvgBytesPerSec of the suggested format.
bool PcmRateFits(const WAVEFORMATEX& h) {
  return static_cast<std::uint64_t>(h.nSamplesPerSec) * h.nChannels * 2 <= 0xFFFFFFFFu;
}

std::uint64_t CeilDiv(std::uint64_t a, std::uint64_t b) { return (a + b - 1) / b; }

std::uint64_t MaxMpegFrames(const WAVEFORMATEX& h, DWORD sourceBytes) {
  if (sourceBytes == 0) return 0;
  const bool mpeg1 = h.nSamplesPerSec >= kMpeg1LowestRate;
  const std::uint64_t framesPerMpegFrame = mpeg1 ? 1152 : 576;
  const std::uint64_t lowestBytesPerSec = mpeg1 ? 32000 / 8 : 8000 / 8;
  const std::uint64_t bytesPerSec = h.nAvgBytesPerSec > lowestBytesPerSec ? h.nAvgBytesPerSec : lowestBytesPerSec;
  return CeilDiv(static_cast<std::uint64_t>(sourceBytes) * h.nSamplesPerSec, bytesPerSec) + framesPerMpegFrame;
}

}  // namespace

bool ParseSourceFormat(const WAVEFORMATEX* record, SourceFormat& format) {
  WAVEFORMATEX h = {};
  std::memcpy(&h, record, kPcmRecordBytes);
  const bool pcm = h.wFormatTag == WAVE_FORMAT_PCM;
  if (!pcm) h.cbSize = record->cbSize;
  const BYTE* extra = reinterpret_cast<const BYTE*>(record) + kRecordHeaderBytes;
  const CodingRule* rule = RuleOf(h, extra);
  if (rule == nullptr) return false;
  if (h.nChannels == 0 || h.nChannels > rule->maxChannels || h.nSamplesPerSec == 0 || h.nBlockAlign == 0) return false;
  if (!BitsAccepted(*rule, h.wBitsPerSample) || !BlocksValid(rule->coding, h, extra) || !PcmRateFits(h)) return false;
  format.coding = rule->coding;
  format.header = h;
  const BYTE* bytes = reinterpret_cast<const BYTE*>(record);
  format.record.assign(bytes, bytes + (pcm ? kPcmRecordBytes : kRecordHeaderBytes + h.cbSize));
  return true;
}

WAVEFORMATEX SuggestedPcm(const SourceFormat& format) {
  const WAVEFORMATEX& h = format.header;
  WAVEFORMATEX pcm = {};
  pcm.wFormatTag = WAVE_FORMAT_PCM;
  pcm.nChannels = h.nChannels;
  pcm.nSamplesPerSec = h.nSamplesPerSec;
  pcm.wBitsPerSample = format.coding == SourceCoding::kPcm && h.wBitsPerSample == 8 ? 8 : 16;
  pcm.nBlockAlign = static_cast<WORD>(pcm.nChannels * pcm.wBitsPerSample / 8);
  pcm.nAvgBytesPerSec = pcm.nSamplesPerSec * pcm.nBlockAlign;
  return pcm;
}

std::uint64_t MaxFramesOf(const SourceFormat& format, DWORD sourceBytes) {
  const WAVEFORMATEX& h = format.header;
  switch (format.coding) {
    case SourceCoding::kImaAdpcm:
      return CeilDiv(sourceBytes, h.nBlockAlign) * ImaFramesPerBlock(h);
    case SourceCoding::kMsAdpcm:
      return CeilDiv(sourceBytes, h.nBlockAlign) * MsAdpcmFramesPerBlock(h);
    case SourceCoding::kGsm610:
      return CeilDiv(sourceBytes, kGsmBlockBytes) * kGsmFramesPerBlock;
    case SourceCoding::kMpegLayer3:
      return MaxMpegFrames(h, sourceBytes);
    default:
      return sourceBytes / (static_cast<DWORD>(h.nChannels) * (h.wBitsPerSample / 8));
  }
}
