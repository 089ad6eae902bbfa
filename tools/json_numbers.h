// Numbers as JSON text, written into a caller's buffer: integers, and doubles as the shortest
// text that reads back as the same double (std::to_chars's form), null when not finite.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t kJsonNumberMaxBytes = 24;  // "-2.2250738585072014e-308"

// Writes `value` at `at` and returns the end of the text.
char* WriteJsonInteger(char* at, int32_t value);

// Remembers the texts of the doubles it wrote last: a chart repeats a few dozen positions and
// tempos across hundreds of thousands of records, and the shortest form is costly to find.
class JsonDoubleWriter {
 public:
  // Writes `value` at `at` (room for kJsonNumberMaxBytes, all of which it may write over) and
  // returns the end of the text.
  char* Write(char* at, double value);

 private:
  struct Entry {
    uint64_t bits;
    uint8_t length;  // 0: empty
    char text[kJsonNumberMaxBytes];
  };
  static constexpr int kEntryBits = 8;
  Entry entries_[1 << kEntryBits] = {};
};
