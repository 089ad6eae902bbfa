// The sound backends in the order DirectSoundCreate tries them. A backend of its own (a native
// PipeWire output, say) goes before SDL's, with a probe that says whether it can run here; when
// its open fails, the device goes on to the next.
#include "platform/dsound/dsound_private.h"

const DSoundBackend* const kDSoundBackends[] = {&kSdlAudioBackend, &kOfflineBackend, &kOfflineCardBackend, nullptr};
