// GetEnvironmentVariableA over the process environment.
#include <cstdlib>
#include <cstring>

#include "platform/kernel32/kernel32.h"

DWORD GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size) {
  if (name == nullptr) return 0;
  const char* value = std::getenv(name);
  if (value == nullptr) return 0;
  const std::size_t length = std::strlen(value);
  // A value of 5 characters needs size 6 for its final zero: with size 5 nothing is copied and 6
  // comes back, not 5.
  if (buffer == nullptr || length >= size) return static_cast<DWORD>(length + 1);
  std::memcpy(buffer, value, length + 1);
  return static_cast<DWORD>(length);
}
