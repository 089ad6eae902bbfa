// How many bytes one chart's images may hold: the budget that a chart of files decoding to
// gigabytes (a BMP file of zeros packs into almost nothing) meets before the machine runs out.
//
// The default, 2048 MiB, is a twelfth of a 24 GB desktop's memory: every one of the 1,295 ids
// as a 512 × 512 picture in 32-bit colour (1.3 GiB) fits, where charts ship 256 × 256 ones.
// VELMORA_IMAGE_BUDGET_MB (whole mebibytes, at least 1) sets another. An image counts the bytes
// it holds (a BMP file's size, or the 24-bit BMP file another format is decoded into); a file
// shared by several ids counts once. A movie counts for each id, by what its reader holds
// (MovieHeldBytes).
#pragma once

#include <cstdint>

constexpr std::uint64_t kDefaultImageBudgetMiB = 2048;

// VELMORA_IMAGE_BUDGET_MB as bytes, or the default.
std::uint64_t ChartImageBudgetBytes();
