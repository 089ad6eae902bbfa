// Text encodings of names and texts that come from charts: UTF-8 checks and the conversion
// from CP932 (Shift-JIS, in which most charts are written) to UTF-8.
#pragma once

#include <cstddef>
#include <string>

// Length of the UTF-8 sequence at s (at most `left` bytes, left > 0), or 0 when none starts there.
std::size_t Utf8SequenceLength(const unsigned char* s, std::size_t left);

bool IsValidUtf8(const char* text, std::size_t size);

// How the conversion treats bytes that are no CP932 character.
enum class InvalidBytes {
  kFail,     // the conversion fails
  kReplace,  // each becomes U+FFFD
};

// True and the UTF-8 text in `out` unless the conversion fails.
bool Cp932ToUtf8(const char* text, std::size_t size, InvalidBytes invalid, std::string& out);
