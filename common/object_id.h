// Object ids: the two-character base-36 ids ("00" to "ZZ") by which a chart names its sounds,
// images and tempo values. Every table indexed by an object id has kObjectIdCount entries.
#pragma once

constexpr int kObjectIdRadix = 36;
constexpr int kObjectIdCount = kObjectIdRadix * kObjectIdRadix;  // 1,296: ids 0 to 1295
