// The four decoder entry points. A handle holds only what the header said; every conversion
// decodes its source from the start of a body with fresh prediction history.
#include <algorithm>
#include <cstring>
#include <new>

#include "xacodec/file_header.h"
#include "xacodec/sound_group.h"
#include "xacodec/xacodec.h"

// Opening validates the header and keeps the resulting SoundInfo in the handle, which the later
// calls only read. A conversion first plans how many whole groups and PCM bytes it covers, then
// checks the pointers, the room and every parameter byte, and only then decodes. Decoding goes
// group by group and unit by unit into a small sample buffer that is copied to the destination.
struct XaDecoder {
  xa::SoundInfo info;
};

namespace {

using xa::kGroupBytes;
using xa::kSamplesPerGroup;

// What a conversion decodes: the whole groups of the declared body that lie inside the
// source, and the PCM of the sound's frames among them.
struct ConvertPlan {
  std::uint32_t groups = 0;
  std::uint32_t srcBytes = 0;
  std::uint32_t pcmBytes = 0;
};

// Rounds the source down to whole groups, then takes the smaller of their samples and the sound's.
// For 1,000 stereo frames (body 1,152 bytes), a 300-byte source gives 2 groups, 256 source bytes
// and 896 PCM bytes; the full body gives 9 groups and 4,000 PCM bytes rather than the 4,032 the
// groups hold.
ConvertPlan PlanConvert(const xa::SoundInfo& info, DWORD srcLength) {
  ConvertPlan plan;
  plan.srcBytes = std::min(srcLength, info.bodyBytes) / kGroupBytes * kGroupBytes;
  plan.groups = plan.srcBytes / kGroupBytes;
  const std::uint64_t samples = static_cast<std::uint64_t>(plan.groups) * kSamplesPerGroup;
  const std::uint64_t soundSamples = static_cast<std::uint64_t>(info.pcmBytes) / xa::kBytesPerSample;
  plan.pcmBytes = static_cast<std::uint32_t>(std::min(samples, soundSamples) * xa::kBytesPerSample);
  return plan;
}

bool GroupParametersValid(const BYTE* group) {
  xa::UnitParameters unused;
  for (int unit = 0; unit < xa::kUnitsPerGroup; ++unit) {
    if (!xa::UnpackParameters(group[xa::kParameterOffset + unit], &unused)) return false;
  }
  return true;
}

// A separate pass over the whole body, so that a bad group near the end is found before DecodeBody
// has written anything.
bool BodyParametersValid(const BYTE* body, std::uint32_t groups) {
  for (std::uint32_t g = 0; g < groups; ++g) {
    if (!GroupParametersValid(body + g * kGroupBytes)) return false;
  }
  return true;
}

// Ignores the result of UnpackParameters, so the group must have passed GroupParametersValid: the
// filter indexes the weight tables and the shift sets the step. Samples land interleaved; in
// stereo, unit 3 fills positions 57, 59, up to 111.
void DecodeUnit(const BYTE* group, int unit, int channels, xa::History* history,
                std::int16_t* samples) {
  xa::UnitParameters params;
  xa::UnpackParameters(group[xa::kParameterOffset + unit], &params);
  std::int16_t* out = samples + xa::UnitStart(unit, channels);
  for (int i = 0; i < xa::kSamplesPerUnit; ++i) {
    const int nibble = group[xa::DataByteOffset(unit, i)] >> xa::NibbleShift(unit) & 0x0F;
    out[i * channels] = xa::Reconstruct(&history[unit % channels], params, xa::SignExtendNibble(nibble));
  }
}

// Decodes `groups` groups into interleaved PCM and stops after pcmBytes bytes, which drops
// the last group's padding.
void DecodeBody(const BYTE* body, std::uint32_t groups, int channels, BYTE* pcm,
                std::uint32_t pcmBytes) {
  // Declared outside the loop because prediction continues from one group into the next. Mono uses
  // only the first entry.
  xa::History history[2];
  std::int16_t samples[kSamplesPerGroup];
  const std::uint32_t groupPcmBytes = kSamplesPerGroup * xa::kBytesPerSample;
  for (std::uint32_t g = 0; g < groups; ++g) {
    for (int unit = 0; unit < xa::kUnitsPerGroup; ++unit) {
      DecodeUnit(body + g * kGroupBytes, unit, channels, history, samples);
    }
    const std::uint32_t offset = g * groupPcmBytes;
    // The last group may be cut short: with 4,000 PCM bytes, the ninth group starts at 3,584 and
    // only 416 of its 448 bytes are copied.
    std::memcpy(pcm + offset, samples, std::min(groupPcmBytes, pcmBytes - offset));
  }
}

void FillFormat(const xa::SoundInfo& info, WAVEFORMATEX* format) {
  const WORD blockAlign = static_cast<WORD>(info.channels * xa::kBytesPerSample);
  format->wFormatTag = WAVE_FORMAT_PCM;
  format->nChannels = static_cast<WORD>(info.channels);
  format->nSamplesPerSec = info.sampleRate;
  format->nAvgBytesPerSec = info.sampleRate * blockAlign;
  format->nBlockAlign = blockAlign;
  format->wBitsPerSample = 16;
  format->cbSize = 0;
}

}  // namespace

extern "C" {

HXADECODER xaDecodeOpen(const XaFileHeader* header, WAVEFORMATEX* pcmFormat) {
  if (!header || !pcmFormat) return nullptr;
  *pcmFormat = WAVEFORMATEX{};
  xa::SoundInfo info;
  if (!xa::ReadFileHeader(*header, &info)) return nullptr;
  // The non-throwing new makes an allocation failure a null handle instead of an exception
  // crossing the C interface; the format then stays zeroed.
  XaDecoder* decoder = new (std::nothrow) XaDecoder{info};
  if (decoder) FillFormat(info, pcmFormat);
  return decoder;
}

BOOL xaDecodeSize(HXADECODER decoder, DWORD bodyBytes, DWORD* pcmBytes) {
  if (!decoder || !pcmBytes) return FALSE;
  *pcmBytes = 0;
  if (bodyBytes != decoder->info.bodyBytes) return FALSE;
  *pcmBytes = decoder->info.pcmBytes;
  return TRUE;
}

BOOL xaDecodeConvert(HXADECODER decoder, XaStreamHeader* stream) {
  if (!decoder || !stream) return FALSE;
  stream->cbSrcLengthUsed = 0;
  stream->cbDstLengthUsed = 0;
  const ConvertPlan plan = PlanConvert(decoder->info, stream->cbSrcLength);
  // A pointer is required only if bytes will pass through it, so an empty sound or a source
  // shorter than one group succeeds with both counts zero.
  if (plan.srcBytes > 0 && !stream->pbSrc) return FALSE;
  if (plan.pcmBytes > 0 && !stream->pbDst) return FALSE;
  if (plan.pcmBytes > stream->cbDstLength) return FALSE;
  if (!BodyParametersValid(stream->pbSrc, plan.groups)) return FALSE;
  DecodeBody(stream->pbSrc, plan.groups, decoder->info.channels, stream->pbDst, plan.pcmBytes);
  stream->cbSrcLengthUsed = plan.srcBytes;
  stream->cbDstLengthUsed = plan.pcmBytes;
  return TRUE;
}

void xaDecodeClose(HXADECODER decoder) { delete decoder; }

}  // extern "C"
