// A compiled chart as one JSON object: the header values, the measure table and the five play
// lists, for chart authors to see how a chart is timed.
#pragma once

#include <string>

class CBMS;

// Strings are UTF-8 (AnsiTextToUtf8, platform/kernel32/text_encoding.h) or null; times are
// milliseconds; a number that is not finite is written as null.
std::string ChartToJson(const CBMS& chart);
