// The offline backends: no device and no thread. DSoundMixOffline pulls the mix of the newest
// device created with DSoundOutput::kOffline or kOfflineCard, as fast as its caller wants,
// deterministically.
#include "platform/dsound/dsound_private.h"

namespace {

std::mutex g_offlineMutex;                // guards g_offlineDevice, held through each pull
DSoundDevice* g_offlineDevice = nullptr;  // the newest offline device while it is open

HRESULT OpenOffline(DSoundDevice* device) {
  std::lock_guard<std::mutex> hold(g_offlineMutex);
  g_offlineDevice = device;
  return DS_OK;
}

void CloseOffline(DSoundDevice* device) {
  std::lock_guard<std::mutex> hold(g_offlineMutex);
  if (g_offlineDevice == device) g_offlineDevice = nullptr;
}

bool ServesOffline(DSoundOutput output) { return output == DSoundOutput::kOffline; }
bool ServesOfflineCard(DSoundOutput output) { return output == DSoundOutput::kOfflineCard; }

}  // namespace

// The caller pulls the sound that follows its clock's reading, so a timed Play lands at the next
// pull's first frame once its time has come, as a plain Play does.
const DSoundBackend kOfflineBackend = {"offline", ServesOffline, OpenOffline, CloseOffline, 0, true};

// Pulled as the one above, but scheduled as a sound card is (its own line, the card's delay).
const DSoundBackend kOfflineCardBackend = {"offline card", ServesOfflineCard, OpenOffline, CloseOffline,
                                           kCardScheduleDelayMs, false};

std::size_t DSoundMixOffline(std::int16_t* interleaved, std::size_t frames) {
  std::lock_guard<std::mutex> hold(g_offlineMutex);
  if (g_offlineDevice == nullptr || interleaved == nullptr) return 0;
  DSoundMix(g_offlineDevice, interleaved, frames);
  return frames;
}
