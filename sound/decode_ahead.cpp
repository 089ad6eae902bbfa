/*
 * Runs the loaders' decode steps in two modes, chosen by pAhead and its bRecording flag. While
 * recording, a successful step stores its result and its input in DecodedAhead and still reports
 * failure, which stops the loader; bDone then turns away later steps. Afterwards the loading
 * thread passes through the same functions, which compare its input with the stored one and either
 * hand over the result or do the work afresh. Blocks and decoders are moved out, so each result
 * serves once. The recording must have ended before the loading thread uses the object, as nothing
 * here locks.
 */
#include "sound/decode_ahead.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/msacm32/msacm32.h"
#include "sound/buffer_access.h"

namespace {

// Sizes are compared first, so memcmp stays within both ranges. Size 0 skips it, since data() of
// an empty vector may be null, as may the caller's pointer.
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

// Copies the input, because the loader frees its own buffers when its run ends. A null format with
// formatBytes 0 gives an empty vector.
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
  // A result is already kept or left to the loading thread, so a later loader in the same run must
  // not overwrite it.
  if (ahead.bDone) return false;
  HeapBlock block(static_cast<BYTE*>(std::malloc(blockBytes)));
  if (block == nullptr) return false;
  FillSilence(sound.wfxPcm, block.get(), blockBytes);
  // A failed decode leaves bDone false, so the next loader can still try its own step.
  if (decode(block.get())) {
    Record(ahead, input);
    ahead.block = std::move(block);
    ahead.blockBytes = blockBytes;
  }
  return false;
}

MMRESULT OpenAhead(CDSBuffer& sound, const DecodeInput& input) {
  DecodedAhead& ahead = *sound.pAhead;
  if (ahead.bDone) return ACMERR_NOTPOSSIBLE;
  // Opened into a local and kept only in DecodedAhead, so the worker's CDSBuffer never holds the
  // handle and its Term cannot close it.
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

bool DecodeIntoBlock(CDSBuffer& sound, const DecodeInput& input, BufferFill& fill,
                     const std::function<bool(BYTE*)>& decode) {
  if (IsDecodingAhead(sound)) return DecodeAheadIntoBlock(sound, input, fill.blockBytes(), decode);
  DecodedAhead* ahead = Matching(sound, input);
  // A null block means that nothing was made for this step or that it was already taken. A
  // differing length means silence laid out for another buffer size, so this also decodes anew.
  if (ahead == nullptr || ahead->block == nullptr || ahead->blockBytes != fill.blockBytes()) {
    FillSilence(sound.wfxPcm, fill.block(), fill.blockBytes());
    return decode(fill.block());
  }
  fill.FillFrom(std::move(ahead->block), ahead->blockBytes);
  return true;
}

bool LeavesCopyToLoadingThread(CDSBuffer& sound, bool copiesSource) {
  if (!copiesSource || !IsDecodingAhead(sound)) return false;
  DecodedAhead& ahead = *sound.pAhead;
  // Set before the allocation, so the run ends here even when no memory can be left.
  ahead.bDone = true;
  // With 1000 source bytes and a 26460-byte buffer this reserves 26460, so the block need not grow
  // when it becomes the buffer's bytes.
  const DWORD bytes = std::max(sound.nSrcBytes, sound.nBufferBytes);
  ahead.data.reset(static_cast<BYTE*>(std::malloc(bytes)));
  if (ahead.data != nullptr) {
    std::memset(ahead.data.get(), 0, bytes);
    ahead.dataBytes = bytes;
  }
  return true;
}

HeapBlock TakeMemoryForData(CDSBuffer& sound) {
  DecodedAhead* ahead = sound.pAhead;
  if (ahead == nullptr || ahead->bRecording || ahead->dataBytes < sound.nSrcBytes) return nullptr;
  // Marks the memory as handed out. Memory too short for the read is not taken and stays with
  // DecodedAhead until that is destroyed.
  ahead->dataBytes = 0;
  return std::move(ahead->data);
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
  // Ownership passes to the caller; without this the destructor would close a decoder still in
  // use.
  ahead->hDecoder = nullptr;
  return MMSYSERR_NOERROR;
}
