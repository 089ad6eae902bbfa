// CP932 to UTF-8 through iconv.
#include "tools/text_encoding.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

namespace {

const char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

// Length of the UTF-8 sequence at s (at most `left` bytes), or 0 when it is not a valid one.
size_t Utf8SequenceLength(const unsigned char* s, size_t left) {
  size_t n;
  if (s[0] < 0x80) return 1;
  if (s[0] >= 0xC2 && s[0] <= 0xDF)
    n = 2;
  else if (s[0] >= 0xE0 && s[0] <= 0xEF)
    n = 3;
  else if (s[0] >= 0xF0 && s[0] <= 0xF4)
    n = 4;
  else
    return 0;
  if (n > left) return 0;
  for (size_t i = 1; i < n; ++i) {
    if ((s[i] & 0xC0) != 0x80) return 0;
  }
  return n;
}

bool IsValidUtf8(const char* text, size_t size) {
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  for (size_t i = 0; i < size;) {
    const size_t n = Utf8SequenceLength(s + i, size - i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

}  // namespace

std::string ChartTextToUtf8(const char* text) {
  const size_t size = std::strlen(text);
  if (IsValidUtf8(text, size)) return text;
  iconv_t cd = iconv_open("UTF-8", "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(size, '?');
  // One CP932 byte or pair becomes at most three UTF-8 bytes, as does the replacement.
  std::string out(size * 3, '\0');
  char* in = const_cast<char*>(text);
  size_t inLeft = size;
  char* outPtr = &out[0];
  size_t outLeft = out.size();
  while (inLeft > 0) {
    if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1)) break;
    if (errno == E2BIG || outLeft < 3) break;
    std::memcpy(outPtr, kReplacement, 3);
    outPtr += 3;
    outLeft -= 3;
    ++in;
    --inLeft;
  }
  iconv_close(cd);
  out.resize(out.size() - outLeft);
  return out;
}
