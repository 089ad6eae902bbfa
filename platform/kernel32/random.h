// Random values for charts that choose among branches (#RANDOM n picks one of 1..n).
//
// Real mode (the default) draws every value anew from the system's entropy, so each load of a
// chart may take other branches. Fixed mode is for tests, tools and a player told the values:
// the draws of a load take the given values in order, the first draw the first value, and a
// draw past the last given value is drawn anew. A given value is used as it stands, even
// outside 1..n (which takes no #IF branch, so an #ELSE can be chosen).
//
// Set the mode before a load, on the loading thread; a load only reads it.
#pragma once

#include <cstdint>

constexpr int kMaxFixedRandomValues = 256;

// `count` values, at most kMaxFixedRandomValues (the rest are dropped); 0 is real mode.
void PlatformRandomUseFixed(const std::int32_t* values, int count);
void PlatformRandomUseReal();

// Reads a comma-separated list of whole numbers ("2,1") into `values` (room for
// kMaxFixedRandomValues); their count, or -1 for any other text (an empty text, a sign, a
// blank, an empty item, too many items).
int PlatformReadRandomValues(const char* text, std::int32_t* values);
// The same into fixed mode; false, and the mode unchanged, for a text that does not read.
bool PlatformRandomUseFixedText(const char* text);

// The value of draw `index` of a load (0 is its first #RANDOM): the given value in fixed mode
// while there is one, else a value drawn evenly from 1..range; 0 when range is below 1.
std::int32_t PlatformRandomValue(std::int32_t range, int index);
