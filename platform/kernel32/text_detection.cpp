// DetectTextCodePage: which code page a chart's text is in, from its lines with non-ASCII
// bytes, the user's VELMORA_ENCODING and libuchardet.
#include <uchardet.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/kernel32/kernel32.h"
#include "platform/kernel32/text_encoding.h"
#include "platform/kernel32/text_encoding_private.h"

namespace {

// Enough text for the detector to judge a chart by; it stops early once it is sure anyway.
constexpr std::size_t kSampleBytes = 64 * 1024;

// Where the next byte from 0x80 up lies in [p, end), or end. 32 bytes a step, then eight:
// most charts are ASCII but for a few header lines, and this scan is all that they cost.
const char* FindNonAscii(const char* p, const char* end) {
  constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
  for (; end - p >= 32; p += 32) {
    std::uint64_t words[4];
    std::memcpy(words, p, sizeof words);
    if (((words[0] | words[1] | words[2] | words[3]) & kHighBits) != 0) break;
  }
  for (; end - p >= 8; p += 8) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    if ((word & kHighBits) != 0) break;
  }
  for (; p < end; ++p) {
    if (static_cast<unsigned char>(*p) >= 0x80) return p;
  }
  return end;
}

// The chart's lines with non-ASCII bytes: whether all are valid UTF-8, and the first of them.
struct NonAsciiLines {
  bool bAny = false;
  bool bUtf8 = true;
  std::string sample;  // the first of the lines, each ended by '\n', below kSampleBytes
};

NonAsciiLines CollectNonAsciiLines(const char* text, std::size_t size) {
  NonAsciiLines lines;
  const char* const end = text + size;
  for (const char* p = FindNonAscii(text, end); p < end; p = FindNonAscii(p, end)) {
    const char* start = p;
    while (start > text && start[-1] != '\n') --start;
    const void* newline = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
    const char* stop = newline != nullptr ? static_cast<const char*>(newline) + 1 : end;
    const std::size_t length = static_cast<std::size_t>(stop - start);
    lines.bAny = true;
    if (lines.bUtf8 && !IsValidUtf8(start, length)) lines.bUtf8 = false;
    // Whole lines only, so that no character is cut; a longer one is left out of the sample.
    if (lines.sample.size() + length < kSampleBytes) {
      lines.sample.append(start, length);
      if (lines.sample.back() != '\n') lines.sample += '\n';
    }
    p = stop;
  }
  return lines;
}

// The detector's verdict as one of our code pages, or 0.
UINT AskDetector(const std::string& sample) {
  uchardet_t detector = uchardet_new();
  if (detector == nullptr) return 0;
  UINT codePage = 0;
  if (uchardet_handle_data(detector, sample.data(), sample.size()) == 0) {
    uchardet_data_end(detector);
    codePage = CodePageFromName(uchardet_get_charset(detector));
  }
  uchardet_delete(detector);
  return codePage;
}

UINT CodePageFromEnvironment() {
  const char* name = std::getenv("VELMORA_ENCODING");
  if (name == nullptr || name[0] == '\0') return 0;
  const UINT codePage = CodePageFromName(name);
  if (codePage == 0) {
    OutputDebugStringA("DetectTextCodePage: VELMORA_ENCODING names no known encoding\n");
  }
  return codePage;
}

}  // namespace

UINT DetectTextCodePage(const char* text, std::size_t size) {
  if (const UINT chosen = CodePageFromEnvironment()) return chosen;
  const NonAsciiLines lines = CollectNonAsciiLines(text, size);
  if (!lines.bAny) return kCodePageJapanese;
  if (lines.bUtf8) return kCodePageUtf8;
  const UINT verdict = AskDetector(lines.sample);
  std::string ignored;
  if (verdict == 0 || verdict == kCodePageUtf8 ||
      !CodePageToUtf8(verdict, lines.sample.data(), lines.sample.size(), InvalidBytes::kFail,
                      ignored)) {
    return kCodePageJapanese;
  }
  return verdict;
}
