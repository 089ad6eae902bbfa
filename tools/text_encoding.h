// Chart texts for display: charts are written in CP932 (Shift-JIS) or, lately, UTF-8.
#pragma once

#include <string>

// text as UTF-8: unchanged when it already is valid UTF-8, else converted from CP932, with
// U+FFFD for each byte that is no CP932 character.
std::string ChartTextToUtf8(const char* text);
