#include "sound/decode_ahead.h"

#include <cstring>

#include "platform/msacm32/msacm32.h"
#include "sound/buffer_access.h"

namespace {

bool SameBytes(const std::vector<BYTE>& kept, const void* bytes, std::size_t size) {
  return kept.size() == size && (size == 0 || std::memcmp(kept.data(), bytes, size) == 0);
}

// The recorded step, when it read exactly what this step is about to read.
DecodedAhead* Matching(CDSBuffer& sound, const DecodeInput& input) {
  DecodedAhead* ahead = sound.pAhead;
  if (ahead == nullptr || ahead->bRecording || !ahead->bRecorded || ahead->nKind != input.nKind) return nullptr;
  if (!SameBytes(ahead->format, input.format, input.formatBytes)) return nullptr;
  if (!SameBytes(ahead->source, input.source, input.sourceBytes)) return nullptr;
  return ahead;
}

void Record(DecodedAhead& ahead, const DecodeInput& input) {
  const auto* format = static_cast<const BYTE*>(input.format);
  ahead.bRecorded = true;
  ahead.bDone = true;
  ahead.nKind = input.nKind;
  ahead.format.assign(format, format + input.formatBytes);
  ahead.source.assign(input.source, input.source + input.sourceBytes);
}

bool DecodeAheadIntoBlock(CDSBuffer& sound, const DecodeInput& input, DWORD blockBytes,
                          const std::function<bool(BYTE*)>& decode) {
  DecodedAhead& ahead = *sound.pAhead;
  if (ahead.bDone) return false;
  if (input.bCopiesSource) {
    ahead.bDone = true;
    return false;
  }
  std::vector<BYTE> block(blockBytes);
  FillSilence(sound.wfxPcm, block.data(), blockBytes);
  if (decode(block.data())) {
    Record(ahead, input);
    ahead.block = std::move(block);
  }
  return false;
}

MMRESULT OpenAhead(CDSBuffer& sound, const DecodeInput& input) {
  DecodedAhead& ahead = *sound.pAhead;
  if (ahead.bDone) return ACMERR_NOTPOSSIBLE;
  HSOUNDFILEDECODER opened = nullptr;
  if (SoundFileDecodeOpen(&opened, input.source, input.sourceBytes, &ahead.wfxPcm) == MMSYSERR_NOERROR) {
    Record(ahead, input);
    ahead.hDecoder = opened;
  }
  return ACMERR_NOTPOSSIBLE;
}

}  // namespace

DecodedAhead::~DecodedAhead() {
  if (hDecoder != nullptr) SoundFileDecodeClose(hDecoder);
}

bool DecodeIntoBlock(CDSBuffer& sound, const DecodeInput& input, BYTE* block, DWORD blockBytes,
                     const std::function<bool(BYTE*)>& decode) {
  if (IsDecodingAhead(sound)) return DecodeAheadIntoBlock(sound, input, blockBytes, decode);
  DecodedAhead* ahead = Matching(sound, input);
  if (ahead == nullptr || ahead->block.size() != blockBytes) {
    FillSilence(sound.wfxPcm, block, blockBytes);
    return decode(block);
  }
  std::memcpy(block, ahead->block.data(), blockBytes);
  return true;
}

MMRESULT OpenSoundFileDecoder(CDSBuffer& sound, const DecodeInput& input, HSOUNDFILEDECODER* decoder,
                              WAVEFORMATEX* pcmFormat) {
  if (IsDecodingAhead(sound)) return OpenAhead(sound, input);
  DecodedAhead* ahead = Matching(sound, input);
  if (ahead == nullptr || ahead->hDecoder == nullptr) {
    return SoundFileDecodeOpen(decoder, input.source, input.sourceBytes, pcmFormat);
  }
  *decoder = ahead->hDecoder;
  *pcmFormat = ahead->wfxPcm;
  ahead->hDecoder = nullptr;
  return MMSYSERR_NOERROR;
}
