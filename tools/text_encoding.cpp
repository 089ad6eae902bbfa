// Chart texts for display, through the platform's CP932 conversion.
#include "tools/text_encoding.h"

#include <cstring>

#include "platform/kernel32/text_encoding.h"

std::string ChartTextToUtf8(const char* text) {
  const std::size_t size = std::strlen(text);
  if (IsValidUtf8(text, size)) return text;
  std::string converted;
  if (!Cp932ToUtf8(text, size, InvalidBytes::kReplace, converted)) return std::string(size, '?');
  return converted;
}
