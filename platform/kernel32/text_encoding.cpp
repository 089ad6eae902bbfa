// UTF-8 checks and CP932 to UTF-8 through iconv.
#include "platform/kernel32/text_encoding.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

namespace {
const char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD
constexpr std::size_t kReplacementBytes = 3;
}  // namespace

std::size_t Utf8SequenceLength(const unsigned char* s, std::size_t left) {
  std::size_t n;
  if (s[0] < 0x80) return 1;
  if (s[0] >= 0xC2 && s[0] <= 0xDF) {
    n = 2;
  } else if (s[0] >= 0xE0 && s[0] <= 0xEF) {
    n = 3;
  } else if (s[0] >= 0xF0 && s[0] <= 0xF4) {
    n = 4;
  } else {
    return 0;
  }
  if (n > left) return 0;
  for (std::size_t i = 1; i < n; ++i) {
    if ((s[i] & 0xC0) != 0x80) return 0;
  }
  return n;
}

bool IsValidUtf8(const char* text, std::size_t size) {
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  for (std::size_t i = 0; i < size;) {
    const std::size_t n = Utf8SequenceLength(s + i, size - i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

bool Cp932ToUtf8(const char* text, std::size_t size, InvalidBytes invalid, std::string& out) {
  iconv_t cd = iconv_open("UTF-8", "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  // One CP932 byte or pair becomes at most three UTF-8 bytes, as does the replacement.
  std::string converted(size * 3, '\0');
  char* in = const_cast<char*>(text);
  std::size_t inLeft = size;
  char* outPtr = &converted[0];
  std::size_t outLeft = converted.size();
  bool ok = true;
  while (inLeft > 0) {
    if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1)) break;
    if (invalid == InvalidBytes::kFail || errno == E2BIG || outLeft < kReplacementBytes) {
      ok = false;
      break;
    }
    std::memcpy(outPtr, kReplacement, kReplacementBytes);
    outPtr += kReplacementBytes;
    outLeft -= kReplacementBytes;
    ++in;
    --inLeft;
  }
  iconv_close(cd);
  if (!ok) return false;
  converted.resize(converted.size() - outLeft);
  out = converted;
  return true;
}
