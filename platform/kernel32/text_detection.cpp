// DetectTextCodePage: which code page a chart's text is in, from its lines with non-ASCII
// bytes, the user's VELMORA_ENCODING and libuchardet.
#include <uchardet.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/kernel32/code_page_score_private.h"
#include "platform/kernel32/kernel32.h"
#include "platform/kernel32/text_encoding.h"
#include "platform/kernel32/text_encoding_private.h"

namespace {

// Enough text for the detector to judge a chart by; it stops early once it is sure anyway.
constexpr std::size_t kSampleBytes = 64 * 1024;

using WordPair = std::uint64_t __attribute__((vector_size(16)));

// Where the next byte from 0x80 up lies in [p, end), or end. 128 bytes a step, ORed together
// as 16-byte vectors, then eight: most charts are ASCII but for a few header lines, and this
// scan is all that they cost. Steps of 64 bytes left the scan waiting on its loop.
const char* FindNonAscii(const char* p, const char* end) {
  constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
  for (; end - p >= 128; p += 128) {
    WordPair blocks[8];
    std::memcpy(blocks, p, sizeof blocks);
    const WordPair any = (blocks[0] | blocks[1]) | (blocks[2] | blocks[3]) |
                         ((blocks[4] | blocks[5]) | (blocks[6] | blocks[7]));
    if (((any[0] | any[1]) & kHighBits) != 0) break;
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
    std::fprintf(stderr, "velmora: VELMORA_ENCODING=%s names no known encoding; each chart's own is used\n", name);
  }
  return codePage;
}

}  // namespace

// Lines are taken whole, from after the '\n' before them, so that no character is cut; since
// each piece ends at a line end, no line spans two pieces.
void TextCodePageDetector::Add(const char* piece, std::size_t size) {
  const char* const end = piece + size;
  for (const char* p = FindNonAscii(piece, end); p < end; p = FindNonAscii(p, end)) {
    const char* start = p;
    while (start > piece && start[-1] != '\n') --start;
    const void* newline = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
    const char* stop = newline != nullptr ? static_cast<const char*>(newline) + 1 : end;
    const std::size_t length = static_cast<std::size_t>(stop - start);
    bAny_ = true;
    if (bUtf8_ && !IsValidUtf8(start, length)) bUtf8_ = false;
    // A line longer than the room left is left out of the sample.
    if (sample_.size() + length < kSampleBytes) {
      sample_.append(start, length);
      if (sample_.back() != '\n') sample_ += '\n';
    }
    p = stop;
  }
}

UINT TextCodePageDetector::Decide() const {
  if (const UINT chosen = CodePageFromEnvironment()) return chosen;
  if (!bAny_) return kCodePageJapanese;
  if (bUtf8_) return kCodePageUtf8;
  const UINT verdict = AskDetector(sample_);
  std::string ignored;
  if (verdict != 0 && verdict != kCodePageUtf8 &&
      CodePageToUtf8(verdict, sample_.data(), sample_.size(), InvalidBytes::kFail, ignored)) {
    return verdict;
  }
  const UINT plausible = MostPlausibleCodePage(sample_);
  return plausible != 0 ? plausible : kCodePageJapanese;
}

UINT DetectTextCodePage(const char* text, std::size_t size) {
  TextCodePageDetector detector;
  detector.Add(text, size);
  return detector.Decide();
}
