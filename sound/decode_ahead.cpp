#include "sound/decode_ahead.h"

#include "sound/buffer_fill.h"
#include "sound/debug_log.h"

namespace {

// The loader of each kind, as its buffer steps name it in the log, and whether its Unlock
// failure names the result first.
struct Loader {
  const char* name;
  bool logsUnlockResult;
};

Loader LoaderOf(std::int32_t kind) {
  switch (kind) {
    case kSoundKindWav:
      return {"CDSBuffer::LoadWav", false};
    case kSoundKindXa:
      return {"CDSBuffer::LoadXA", true};
    default:
      return {"CDSBuffer::LoadOtherFormat", true};
  }
}

void Keep(const CDSBuffer& sound, const FileSnapshot& snapshot, DebugLogRecorder& logged, DecodedAhead& ahead) {
  ahead.fileName = sound.szFileName;
  ahead.nKind = sound.nKind;
  ahead.wfxPcm = sound.wfxPcm;
  ahead.nSrcBytes = sound.nSrcBytes;
  ahead.nPcmBytes = sound.nPcmBytes;
  ahead.logged = logged.Lines();
  ahead.file = snapshot.identity;
  ahead.bLoaded = true;
}

}  // namespace

// A file changed from the first snapshot on shows in the second; one changed just before the
// first may not, so a file that fresh is left to the loading thread.
void LoadAhead(const std::string& name, DecodedAhead& ahead) {
  const std::string file = SoundFileToLoad(name.c_str());
  FileSnapshot before, after;
  if (!GetFileSnapshot(file.c_str(), &before) || !before.settled) return;
  DebugLogMute mute;
  DebugLogRecorder logged;
  CDSBuffer sound(nullptr);
  sound.SetFileName(name.c_str());
  sound.pAhead = &ahead;
  ahead.bRecording = true;
  const int result = sound.Load();
  ahead.bRecording = false;
  sound.pAhead = nullptr;
  if (result == 0 && file == sound.szFileName && GetFileSnapshot(file.c_str(), &after) && after == before) {
    Keep(sound, before, logged, ahead);
  } else {
    ahead.block.reset();
    ahead.deviceCopy.reset();
  }
}

int AdoptLoadedAhead(CDSBuffer& sound, DecodedAhead& ahead) {
  sound.Term();
  sound.SetFileName(ahead.fileName.c_str());
  for (const std::string& line : ahead.logged) DebugLog("%s", line.c_str());
  sound.nKind = ahead.nKind;
  sound.wfxPcm = ahead.wfxPcm;
  sound.nSrcBytes = ahead.nSrcBytes;
  sound.nPcmBytes = ahead.nPcmBytes;
  const Loader loader = LoaderOf(ahead.nKind);
  BufferFill fill(sound, loader.name);
  if (!fill.Create()) return 1;
  return fill.Adopt(std::move(ahead.block), ahead.blockBytes, std::move(ahead.deviceCopy), loader.logsUnlockResult) ? 0 : 1;
}
