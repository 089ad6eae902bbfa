// How much decoded sound one chart may hold: the budget that a chart of files decoding to
// gigabytes (minutes of silence compress to almost nothing) meets before the machine runs out.
//
// The default, 4096 MiB, is a sixth of a 24 GB desktop's memory and more than six hours of
// 44.1 kHz 16-bit stereo, far beyond any chart; VELMORA_SOUND_BUDGET_MB (whole mebibytes, at
// least 1) sets another. A sound file shared by several ids counts once.
#pragma once

#include <cstdint>

constexpr std::uint64_t kDefaultSoundBudgetMiB = 4096;

// The environment variable `name`, whole mebibytes, as bytes; defaultMiB when it is unset or not
// a positive number.
std::uint64_t BudgetBytesFromEnvironment(const char* name, std::uint64_t defaultMiB);

// VELMORA_SOUND_BUDGET_MB as bytes, or the default.
std::uint64_t ChartSoundBudgetBytes();
