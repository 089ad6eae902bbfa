// A compiled chart as one JSON object: the header values, the measure table and the five play
// lists, for chart authors to see how a chart is timed.
#pragma once

#include <cstdio>

class CBMS;

// Writes the object to `out` as it goes, reading the play lists' records straight from the
// chart's sorted events, so that a chart of any size is written in a fixed buffer. Strings are UTF-8
// (AnsiTextToUtf8, platform/kernel32/text_encoding.h) or null; times are milliseconds; a
// number that is not finite is written as null. False when writing failed.
bool WriteChartJson(const CBMS& chart, std::FILE* out);
