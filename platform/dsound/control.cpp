// The controls that Win32 lacks: the output of new devices, failures asked for by tests, the
// count of live secondary buffers and a sound card that goes away.
#include <atomic>

#include "platform/dsound/dsound_private.h"

namespace {

constexpr int kCallCount = static_cast<int>(DSoundCall::kUnlock) + 1;  // kUnlock is the last call

struct PendingFailure {
  HRESULT result;
  int remainingCalls;
};

std::mutex g_controlMutex;                      // guards the two below
DSoundOutput g_output = DSoundOutput::kDevice;  // output of devices created from now on
PendingFailure g_failures[kCallCount] = {};     // by DSoundCall
std::atomic<int> g_liveBuffers{0};              // secondary buffers of every device
std::atomic<bool> g_deviceGone{false};          // DSoundSimulateDeviceRemoved holds

}  // namespace

void DSoundSetOutput(DSoundOutput output) {
  std::lock_guard<std::mutex> hold(g_controlMutex);
  g_output = output;
}

DSoundOutput DSoundCurrentOutput() {
  std::lock_guard<std::mutex> hold(g_controlMutex);
  return g_output;
}

// A success code asks for nothing: a call that changes nothing must not report success.
void DSoundFailNext(DSoundCall call, HRESULT result, int times) {
  std::lock_guard<std::mutex> hold(g_controlMutex);
  g_failures[static_cast<int>(call)] = SUCCEEDED(result) ? PendingFailure{} : PendingFailure{result, times};
}

void DSoundClearFailures() {
  std::lock_guard<std::mutex> hold(g_controlMutex);
  for (PendingFailure& failure : g_failures) failure = PendingFailure{};
}

bool DSoundTakeFailure(DSoundCall call, HRESULT* result) {
  std::lock_guard<std::mutex> hold(g_controlMutex);
  PendingFailure& failure = g_failures[static_cast<int>(call)];
  if (failure.remainingCalls <= 0) return false;
  --failure.remainingCalls;
  *result = failure.result;
  return true;
}

void DSoundCountBuffers(int change) { g_liveBuffers += change; }

HRESULT DSoundReadBufferBytes(IDirectSoundBuffer* buffer, const BYTE** bytes, DWORD* size) {
  if (buffer == nullptr || bytes == nullptr || size == nullptr) return DSERR_INVALIDPARAM;
  DSoundVoice* voice = DSoundDevice::VoiceOf(buffer);
  if (voice->primary) return DSERR_INVALIDPARAM;
  const HRESULT had = DSoundHaveOwnSamples(voice);
  if (FAILED(had)) return had;
  *bytes = voice->OwnBytes();
  *size = voice->sizeBytes;
  return DS_OK;
}

int DSoundLiveBufferCount() { return g_liveBuffers; }

void DSoundSimulateDeviceRemoved() { g_deviceGone = true; }

void DSoundSimulateDeviceReturned() { g_deviceGone = false; }

bool DSoundDeviceSimulatedGone() { return g_deviceGone; }
