#include "sound/sound_device.h"

CDSound::CDSound() : pDS(nullptr), pBuffer{} {}

CDSound::~CDSound() { Term(); }

int CDSound::Term() {
  for (CDSBuffer*& slot : pBuffer) {
    if (slot != nullptr) {
      slot->Term();
      delete slot;
      slot = nullptr;
    }
  }
  return 0;
}
