// A sound file's costly decode, made on a worker thread ahead of the loading thread, and the
// loaders' decode steps that make it (on the worker) or take it (on the loading thread).
//
// The worker runs the very loaders on a CDSBuffer of its own, with the log muted and without a
// sound buffer: the steps that would create and lock one only size the block. The first decode
// step that succeeds is recorded, with the bytes it read (the encoded data and the format
// record), and ends the worker's run. The loading thread then loads the sound as it always
// does; its decode step takes the recorded result only when it is about to decode the very
// same bytes into a block of the very same size, and otherwise decodes itself. So a result
// made ahead changes nothing that the load leaves or logs; it only saves the decoding. A block
// made ahead becomes the buffer's bytes as it is (BufferFill::FillFrom), so the worker, not
// the loading thread, is the one that writes the buffer's memory first.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/msacm32/sound_file_decoder.h"
#include "platform/windows_types.h"
#include "sound/buffer_access.h"
#include "sound/buffer_fill.h"
#include "sound/sound_buffer.h"

struct DecodedAhead {
  DecodedAhead() = default;
  ~DecodedAhead();  // closes a decoder nobody took
  DecodedAhead(const DecodedAhead&) = delete;
  DecodedAhead& operator=(const DecodedAhead&) = delete;

  bool bRecording = false;  // set on the worker while it runs the loaders
  bool bRecorded = false;
  bool bDone = false;  // the worker's run came to a decode step, recorded or left to the loading thread
  std::int32_t nKind = kSoundKindNone;  // the loader whose step was recorded
  std::vector<BYTE> source;             // the encoded bytes it decoded
  std::vector<BYTE> format;             // the format record that configured the decoder
  HeapBlock block;                      // WAV and XA: the whole buffer block after the decode
  DWORD blockBytes = 0;
  HeapBlock data;                        // a copy left to the loading thread: memory for its read
  DWORD dataBytes = 0;
  HSOUNDFILEDECODER hDecoder = nullptr;  // other formats: the opened decoder, owned until taken
  WAVEFORMATEX wfxPcm = {};              // other formats: the PCM format the decoder gave
};

// What a decode step reads: the loader's kind, the encoded bytes and the format record.
struct DecodeInput {
  std::int32_t nKind;
  const BYTE* source;
  DWORD sourceBytes;
  const void* format;
  std::size_t formatBytes;
};

// True while the loaders run on a worker: no sound buffer is made or locked.
inline bool IsDecodingAhead(const CDSBuffer& sound) { return sound.pAhead != nullptr && sound.pAhead->bRecording; }

// The WAV and XA step: the locked block of `fill` is silenced, or filled whole from the decode
// made ahead; `decode` writes into the silenced block and returns false on failure (having
// logged it). Ahead, there is no block yet: one is made, and the step returns false so that
// the worker's run ends.
bool DecodeIntoBlock(CDSBuffer& sound, const DecodeInput& input, BufferFill& fill,
                     const std::function<bool(BYTE* block)>& decode);

// A decode that only copies the source is not made ahead: the loading thread takes the source
// it reads as the buffer's bytes, so a copy made ahead would only cost it a comparison. Ahead,
// such a step ends the worker's run before the source is read (true then), and leaves memory
// for the loading thread to read the source into: as long as the source and the buffer, and
// already written once, so that the loading thread finds its pages in place.
bool LeavesCopyToLoadingThread(CDSBuffer& sound, bool copiesSource);

// The memory left for this sound's read of nSrcBytes of data, if any (else null).
HeapBlock TakeMemoryForData(CDSBuffer& sound);

// The other-format step, SoundFileDecodeOpen as the loader calls it. Ahead, a successful open is
// kept for the loading thread and the step reports ACMERR_NOTPOSSIBLE to end the worker's run.
MMRESULT OpenSoundFileDecoder(CDSBuffer& sound, const DecodeInput& input, HSOUNDFILEDECODER* decoder,
                              WAVEFORMATEX* pcmFormat);
