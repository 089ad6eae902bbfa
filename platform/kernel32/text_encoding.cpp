// UTF-8 checks, the code page table, and conversions to UTF-8 through iconv.
#include "platform/kernel32/text_encoding.h"

#include <iconv.h>
#include <strings.h>

#include <cerrno>
#include <cstring>

#include "platform/kernel32/kernel32.h"
#include "platform/kernel32/text_encoding_private.h"

namespace {

const char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD
constexpr std::size_t kReplacementBytes = 3;

struct CodePageNames {
  UINT codePage;
  const char* iconvName;
  // The longest list has five names, so at least one slot stays null and ends the loop in
  // CodePageFromName.
  const char* names[6];  // null-terminated
};

// GB18030 decodes every GBK text the same and also the four-byte forms that GBK tools write.
const CodePageNames kCodePages[] = {
    {kCodePageJapanese, "CP932", {"cp932", "shift_jis", "shift-jis", "sjis", "windows-31j"}},
    {kCodePageChinese, "GB18030", {"cp936", "gbk", "gb2312", "gb18030"}},
    {kCodePageKorean, "CP949", {"cp949", "uhc", "euc-kr", "ks_c_5601-1987"}},
    {kCodePageTaiwan, "CP950", {"cp950", "big5"}},
    {kCodePageUtf8, "UTF-8", {"utf-8", "utf8"}},
};

// One conversion step failed at `in`: a replacement is written and the byte skipped.
void ReplaceInvalidByte(std::string& out, std::size_t& used, char*& in, std::size_t& inLeft) {
  if (out.size() - used < kReplacementBytes) out.resize(out.size() * 2 + kReplacementBytes);
  std::memcpy(&out[used], kReplacement, kReplacementBytes);
  used += kReplacementBytes;
  // Only one byte is skipped, because the byte after a bad lead may be a character of its own and
  // is tried next.
  ++in;
  --inLeft;
}

// Works in a string of its own, so `out` keeps its old content when the conversion fails.
bool Convert(iconv_t cd, const char* text, std::size_t size, InvalidBytes invalid,
             std::string& out) {
  // Three UTF-8 bytes per input byte cover every code page here; the loop grows it otherwise.
  std::string converted(size * 3 + 4, '\0');
  char* in = const_cast<char*>(text);
  std::size_t inLeft = size;
  std::size_t used = 0;
  while (inLeft > 0) {
    char* outPtr = &converted[used];
    std::size_t outLeft = converted.size() - used;
    const std::size_t result = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    // Taken before the result is looked at: iconv may have written characters before it stopped,
    // and those must be kept.
    used = converted.size() - outLeft;
    if (result != static_cast<std::size_t>(-1)) break;
    // Output is full, but `in` and `inLeft` already stand past what was converted, so the next
    // turn resumes there. The buffer starts at four bytes or more, so doubling always enlarges it.
    if (errno == E2BIG) {
      converted.resize(converted.size() * 2);
    } else if (invalid == InvalidBytes::kFail) {
      return false;
    } else {
      ReplaceInvalidByte(converted, used, in, inLeft);
    }
  }
  converted.resize(used);
  out = std::move(converted);
  return true;
}

}  // namespace

const char* IconvNameOfCodePage(UINT codePage) {
  for (const CodePageNames& entry : kCodePages) {
    if (entry.codePage == codePage) return entry.iconvName;
  }
  return nullptr;
}

// An unlisted charset gives 0, which AskDetector passes on as no verdict.
UINT CodePageFromName(const char* name) {
  for (const CodePageNames& entry : kCodePages) {
    for (const char* const* n = entry.names; *n != nullptr; ++n) {
      if (strcasecmp(*n, name) == 0) return entry.codePage;
    }
  }
  return 0;
}

// Reads s[0] before looking at `left`, hence the need for at least one byte.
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
    // Bytes 0x80 to 0xBF only continue a sequence, 0xC0 and 0xC1 could only begin overlong forms,
    // and 0xF5 upward would lie beyond U+10FFFF.
    return 0;
  }
  // Must precede the loop, which would otherwise read past the end. E3 81 with two bytes left
  // gives 0, as the lead asks for three.
  if (n > left) return 0;
  for (std::size_t i = 1; i < n; ++i) {
    if ((s[i] & 0xC0) != 0x80) return 0;
  }
  return n;
}

// An empty text is valid.
bool IsValidUtf8(const char* text, std::size_t size) {
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  for (std::size_t i = 0; i < size;) {
    const std::size_t n = Utf8SequenceLength(s + i, size - i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

// In GBK, UHC and Big5 every byte from 0x81 leads a pair; Shift-JIS keeps 0xA1-0xDF for
// single half-width katakana.
bool IsDoubleByteLead(UINT codePage, unsigned char c) {
  switch (codePage) {
    case kCodePageChinese:
    case kCodePageKorean:
    case kCodePageTaiwan: return c >= 0x81 && c <= 0xFE;
    // The byte 0xB1 shows the difference: a lead in the three code pages above, a whole half-width
    // katakana here.
    default: return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
  }
}

bool CodePageToUtf8(UINT codePage, const char* text, std::size_t size, InvalidBytes invalid,
                    std::string& out) {
  const char* from = IconvNameOfCodePage(codePage);
  if (from == nullptr) return false;
  iconv_t cd = iconv_open("UTF-8", from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  // The result is held so that the descriptor is closed on failure too.
  const bool ok = Convert(cd, text, size, invalid, out);
  iconv_close(cd);
  return ok;
}

std::size_t AnsiCharactersPrefix(const char* text, std::size_t maxBytes) {
  const std::size_t size = std::strlen(text);
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  // Decided for the whole text, not just the part that fits, so the cut follows the same reading
  // as AnsiTextToUtf8.
  const bool utf8 = IsValidUtf8(text, size);
  const UINT codePage = GetACP();
  std::size_t at = 0;
  while (at < size) {
    std::size_t length = 1;
    if (utf8) {
      // Never 0 here, since the whole text passed IsValidUtf8; the loop therefore always advances.
      length = Utf8SequenceLength(s + at, size - at);
    } else if (at + 1 < size && IsDoubleByteLead(codePage, s[at])) {
      length = 2;
    }
    // Two double-byte characters with maxBytes 3 give 2, as the second would end at 4.
    if (at + length > maxBytes) break;
    at += length;
  }
  return at;
}

std::string AnsiTextToUtf8(const char* text, std::size_t size) {
  if (IsValidUtf8(text, size)) return std::string(text, size);
  std::string converted;
  // With kReplace bad bytes cannot fail the conversion, so false means that no converter could be
  // had; each byte then shows as a question mark.
  if (!CodePageToUtf8(GetACP(), text, size, InvalidBytes::kReplace, converted)) {
    return std::string(size, '?');
  }
  return converted;
}
