// Text encodings of names and texts that come from charts: UTF-8 checks, the code pages charts
// are written in, conversion to UTF-8 through iconv, and the decision which code page a chart's
// text is in. The process's current choice is the ANSI code page (GetACP, kernel32.h).
#pragma once

#include <cstddef>
#include <string>

#include "platform/windows_types.h"

// Code pages by their Windows numbers.
constexpr UINT kCodePageJapanese = 932;  // Shift-JIS with the Windows extensions
constexpr UINT kCodePageChinese = 936;   // GBK
constexpr UINT kCodePageKorean = 949;    // Unified Hangul Code, a superset of EUC-KR
constexpr UINT kCodePageTaiwan = 950;    // Big5
constexpr UINT kCodePageUtf8 = 65001;    // CP_UTF8

// Length of the UTF-8 sequence at s (at most `left` bytes, left > 0), or 0 when none starts there.
std::size_t Utf8SequenceLength(const unsigned char* s, std::size_t left);

bool IsValidUtf8(const char* text, std::size_t size);

// True when `c` begins a two-byte character in the code page; for UTF-8 and unknown code pages,
// as in CP932.
bool IsDoubleByteLead(UINT codePage, unsigned char c);

// How a conversion treats bytes that are no character of the code page.
enum class InvalidBytes {
  kFail,     // the conversion fails
  kReplace,  // each becomes U+FFFD
};

// True and the UTF-8 text in `out` unless the conversion fails (or the code page is none of the
// ones above).
bool CodePageToUtf8(UINT codePage, const char* text, std::size_t size, InvalidBytes invalid,
                    std::string& out);

// How many of the first bytes of a zero-terminated text, at most maxBytes, end on a character's
// end in the ANSI code page (a text that is valid UTF-8 counts as UTF-8, as AnsiTextToUtf8
// reads it): a text cut there shows no broken character.
std::size_t AnsiCharactersPrefix(const char* text, std::size_t maxBytes);

// A text in the ANSI code page, for showing: unchanged when it is valid UTF-8 (newer charts
// are written in UTF-8 throughout), else converted, with U+FFFD for bytes that are no
// character.
std::string AnsiTextToUtf8(const char* text, std::size_t size);

// The code page of a chart's text, decided once from its bytes:
//   - VELMORA_ENCODING, when set to a name this layer knows ("cp932", "shift_jis", "cp949",
//     "euc-kr", "gbk", "big5", "utf-8", ...), decides alone;
//   - a text whose lines with non-ASCII bytes are all valid UTF-8 is UTF-8;
//   - otherwise libuchardet judges those lines (the first 64 KiB of them); a
//     verdict for one of the code pages above that also decodes them cleanly is taken;
//   - where it has none (the short texts of a chart often draw a single-byte guess, or none),
//     the most plausible of CP932, CP949, GBK and Big5 that decodes them cleanly
//     (code_page_score.cpp: kana, hangul and frequent hanzi score, rare and private ranges
//     and half-width kana do not);
//   - bytes that none of them decodes are read as CP932, the charts' tradition.
// A text without non-ASCII bytes reads the same in all of them and gets CP932.
UINT DetectTextCodePage(const char* text, std::size_t size);

// The same decision for a text that arrives in pieces, so that it need not be held whole: Add
// each piece in order, each ending just after a '\n' or at the end of the text, then Decide.
// The pieces are looked at as they come; only the lines with non-ASCII bytes are kept.
class TextCodePageDetector {
 public:
  void Add(const char* piece, std::size_t size);
  UINT Decide() const;

 private:
  bool bAny_ = false;   // some line has a non-ASCII byte
  bool bUtf8_ = true;   // every such line is valid UTF-8
  std::string sample_;  // the first of those lines, each ended by '\n'
};
