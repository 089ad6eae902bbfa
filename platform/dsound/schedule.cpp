// Timed starts and stops: a Play or Stop given the timer reading it belongs to takes effect on
// the device frame that reading falls on, a constant delay later (DSoundScheduleDelayMs), rather
// than at the start of the next mix pass.
//
// The device's line ties frames to the clock: frame lineFrame is mixed at lineUs, each later
// frame 1/44,100 s after it, exactly, so sounds timed apart by the clock are that far apart in
// the mix. The line is drawn at the first pass and kept while the passes follow it; a device
// that drifts from it (a sound card's clock is not the processor's, SDL's disk driver waits a
// whole millisecond count per pass) has it drawn again at the pass that shows the drift.
#include <algorithm>
#include <cstdlib>

#include "platform/dsound/dsound_private.h"

namespace {

constexpr std::int64_t kUsPerSecond = 1000000;
// A device that mixes ahead of its line would start timed sounds late: it gets a new line once
// it is this far ahead, a margin the schedule delay leaves (kCardScheduleDelayMs).
// One that falls behind only makes them later than the delay, by as much as it is behind, which
// it may be by this much. A new line moves the timed sounds after it against those before, so
// while sounds are timed a line is kept within these limits; once none has been for a while, or
// no timed sound has played for a shorter while (a pause, a wait for a command: what follows
// keeps no time with what went before), the line follows the device.
constexpr std::int64_t kAheadLimitFrames = kDeviceRateHz / 1000;
constexpr std::int64_t kBehindLimitFrames = kDeviceRateHz * 200 / 1000;
constexpr std::int64_t kQuietFrames = kDeviceRateHz;             // a second without a timed call
constexpr std::int64_t kIdleFrames = kDeviceRateHz / 10;  // 100 ms with no timed sound nor call
constexpr std::int64_t kQuietDriftFrames = kDeviceRateHz / 1000;  // a millisecond
constexpr int kQuietWindowPasses = 10;

// Frames in `us` microseconds, to the nearest (x / d rounded, for d > 0 and any x).
std::int64_t FramesIn(std::int64_t us) {
  const std::int64_t scaled = us * kDeviceRateHz;
  const std::int64_t half = kUsPerSecond / 2;
  return scaled >= 0 ? (scaled + half) / kUsPerSecond : -((-scaled + half) / kUsPerSecond);
}

void DrawLine(DSoundDevice* device, std::int64_t passUs) {
  device->lineUs = passUs;
  device->lineFrame = device->mixedFrames;
  device->hasLine = true;
}

// The frame at which something timed at `tickMs` takes effect: on the line, the delay later,
// and never before the next pass. A reading is 32-bit milliseconds, taken within 2^31 ms of
// the line's.
std::uint64_t FrameFor(DSoundDevice& device, DWORD tickMs) {
  device.lastTimedFrame = device.mixedFrames;
  if (!device.hasLine) return device.mixedFrames;
  const std::int64_t lineMs = device.lineUs / 1000;
  const std::int32_t sinceLineMs = static_cast<std::int32_t>(tickMs - static_cast<DWORD>(lineMs));
  const std::int64_t atUs = (lineMs + sinceLineMs + device.backend->scheduleDelayMs) * 1000;
  const std::int64_t frame = static_cast<std::int64_t>(device.lineFrame) + FramesIn(atUs - device.lineUs);
  return std::max<std::uint64_t>(static_cast<std::uint64_t>(std::max<std::int64_t>(frame, 0)), device.mixedFrames);
}

// Keeps the voice's starts in time order; when they are all taken, the latest replaces the last.
void AddStart(DSoundVoice* voice, std::uint64_t frame) {
  int at = std::min(voice->pendingStarts, kMaxPendingStarts - 1);
  voice->pendingStarts = at + 1;
  while (at > 0 && voice->startFrames[at - 1] > frame) {
    voice->startFrames[at] = voice->startFrames[at - 1];
    --at;
  }
  voice->startFrames[at] = frame;
}

// Starts timed after `frame` belong to what a stop there ends; a resume among them leaves the
// sound held where it stopped, for a later resume.
void DropStartsAfter(DSoundVoice* voice, std::uint64_t frame) {
  while (voice->pendingStarts > 0 && voice->startFrames[voice->pendingStarts - 1] > frame) --voice->pendingStarts;
  if (voice->pendingStarts == 0 && voice->resumesAtStart) {
    voice->resumesAtStart = false;
    voice->heldAtStop = true;
  }
}

// A restart that comes before a resume's frame (a sound the frame after the resume starts,
// timed before it) leaves nothing to resume: the sound begins at the restart.
void DropResume(DSoundVoice* voice) {
  std::copy(voice->startFrames + 1, voice->startFrames + voice->pendingStarts, voice->startFrames);
  --voice->pendingStarts;
  voice->resumesAtStart = false;
}

// While quiet the line follows the device from the least late pass of each few: a pass the
// processor let start late would put the line late, and the passes after it would look ahead.
void FollowWhileQuiet(DSoundDevice* device, std::int64_t passUs, std::int64_t ahead) {
  const bool first = device->quietPasses % kQuietWindowPasses == 0;
  device->quietBestAhead = first ? ahead : std::max(device->quietBestAhead, ahead);
  if (++device->quietPasses % kQuietWindowPasses != 0 || std::abs(device->quietBestAhead) <= kQuietDriftFrames) {
    return;
  }
  const std::int64_t lateFrames = device->quietBestAhead - ahead;
  DrawLine(device, passUs);
  device->lineFrame += static_cast<std::uint64_t>(lateFrames);
}

}  // namespace

void DSoundFollowClock(DSoundDevice* device, std::int64_t passUs) {
  if (!device->hasLine || device->backend->passStartsAtPull) {
    DrawLine(device, passUs);
    return;
  }
  const std::int64_t onLine = static_cast<std::int64_t>(device->lineFrame) + FramesIn(passUs - device->lineUs);
  const std::int64_t ahead = static_cast<std::int64_t>(device->mixedFrames) - onLine;
  const std::int64_t sinceTimedCall = static_cast<std::int64_t>(device->mixedFrames - device->lastTimedFrame);
  const bool idle = sinceTimedCall > kIdleFrames &&
                    static_cast<std::int64_t>(device->mixedFrames - device->lastTimedSoundFrame) > kIdleFrames;
  const bool quiet = idle || sinceTimedCall > kQuietFrames;
  if (ahead > kAheadLimitFrames || ahead < -kBehindLimitFrames) {
    DrawLine(device, passUs);
  } else if (!quiet) {
    device->quietPasses = 0;
  } else {
    FollowWhileQuiet(device, passUs, ahead);
  }
}

void DSoundClearSchedule(DSoundVoice* voice) {
  voice->timed = false;
  voice->pendingStarts = 0;
  voice->resumesAtStart = false;
  voice->sounding = true;
  voice->heldAtStop = false;
  voice->stopFrame = kNoFrame;
}

HRESULT DSoundBufferPlayAt(IDirectSoundBuffer* buffer, DWORD flags, DWORD tickMs, BOOL fromStart) {
  if (buffer == nullptr) return DSERR_INVALIDPARAM;
  DSoundVoice* voice = buffer->voice_;
  if (voice->primary) return DSERR_INVALIDCALL;
  std::lock_guard<std::mutex> hold(voice->device->mixLock);
  voice->looping = (flags & DSBPLAY_LOOPING) != 0;
  voice->stopFrame = kNoFrame;
  voice->timed = true;
  if (voice->playing && !fromStart) return DS_OK;  // a pause whose stop is still to come: it plays on
  if (!voice->playing && !fromStart && !voice->heldAtStop) return DS_OK;  // it ended before its stop
  voice->heldAtStop = false;
  if (!voice->playing) {
    voice->pendingStarts = 0;
    voice->sounding = false;
    voice->resumesAtStart = !fromStart;
  }
  const std::uint64_t frame = FrameFor(*voice->device, tickMs);
  if (fromStart && voice->resumesAtStart && frame <= voice->startFrames[0]) DropResume(voice);
  AddStart(voice, frame);
  if (!voice->playing) DSoundSetPlaying(voice, true);
  return DS_OK;
}

HRESULT DSoundBufferStopAt(IDirectSoundBuffer* buffer, DWORD tickMs) {
  if (buffer == nullptr) return DSERR_INVALIDPARAM;
  DSoundVoice* voice = buffer->voice_;
  if (voice->primary) return DS_OK;
  std::lock_guard<std::mutex> hold(voice->device->mixLock);
  if (!voice->playing) return DS_OK;
  const std::uint64_t frame = FrameFor(*voice->device, tickMs);
  DropStartsAfter(voice, frame);
  if (voice->sounding || voice->pendingStarts > 0) {
    voice->stopFrame = frame;
    return DS_OK;
  }
  const bool held = voice->heldAtStop;  // nothing is left to start: it stops now
  DSoundClearSchedule(voice);
  voice->heldAtStop = held;
  DSoundSetPlaying(voice, false);
  return DS_OK;
}

DWORD DSoundScheduleDelayMs(IDirectSound* sound) {
  return sound != nullptr ? sound->device_->backend->scheduleDelayMs : 0;
}

bool DSoundTakesTimedCallsAhead(IDirectSound* sound) {
  return sound != nullptr && !sound->device_->backend->passStartsAtPull;
}

std::uint64_t DSoundFramesMixed(IDirectSound* sound) {
  if (sound == nullptr) return 0;
  std::lock_guard<std::mutex> hold(sound->device_->mixLock);
  return sound->device_->mixedFrames;
}
