// ALSA writes its own lines to standard error when it finds no sound card ("ALSA lib
// confmisc.c:...: cannot find card '0'"), before the program can say what went wrong in words
// a user reads. SDL loads ALSA itself, so its message handler is set through the library SDL
// loaded, which this layer does not link; without ALSA loaded there is nothing to quiet.
#include <dlfcn.h>

#include "platform/dsound/dsound_private.h"

namespace {

typedef void (*AlsaMessageHandler)(const char* file, int line, const char* function, int error, const char* format,
                                   ...);
typedef int (*SetAlsaMessageHandler)(AlsaMessageHandler handler);

void SayNothing(const char*, int, const char*, int, const char*, ...) {}

// A null handler gives ALSA its own back.
void SetHandler(AlsaMessageHandler handler) {
  void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_NOLOAD);
  if (alsa == nullptr) return;
  const auto set = reinterpret_cast<SetAlsaMessageHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
  if (set != nullptr) set(handler);
  dlclose(alsa);  // SDL's own reference keeps the library loaded
}

}  // namespace

void QuietAlsaMessages() { SetHandler(SayNothing); }

void RestoreAlsaMessages() { SetHandler(nullptr); }
