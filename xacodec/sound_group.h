// The sound group coding that the decoder and the encoder share: the layout of a 128-byte
// group, the four prediction filters and the reconstruction of one sample. Private to xacodec;
// docs/xa-format.md describes the same in prose.
#pragma once

#include <algorithm>
#include <cstdint>

// The header's DWORD fields and the PCM output are stored as the host's own integers.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "XA files are little-endian, so must the host be");

namespace xa {

constexpr std::uint32_t kGroupBytes = 128;
constexpr int kUnitsPerGroup = 8;
constexpr int kSamplesPerUnit = 28;
constexpr int kSamplesPerGroup = kUnitsPerGroup * kSamplesPerUnit;  // over all channels
constexpr int kParameterOffset = 4;  // bytes 4..11: one parameter byte per unit
constexpr int kDataOffset = 16;      // 28 words of 4 bytes, word i holding sample i of every unit
constexpr int kFilterCount = 4;
constexpr int kShiftMax = 12;

// Prediction weights in 64ths: filter f predicts (kWeightPrevious[f] × s[n-1] +
// kWeightBefore[f] × s[n-2]) / 64.
constexpr int kWeightPrevious[kFilterCount] = {0, 60, 115, 98};
constexpr int kWeightBefore[kFilterCount] = {0, 0, -52, -55};

// The two most recent output samples of one channel. Every body starts at zero and the
// history runs on across units and groups.
struct History {
  int previous = 0;
  int beforePrevious = 0;
};

struct UnitParameters {
  int filter;  // 0..3
  int shift;   // 0..12
};

constexpr std::uint8_t PackParameters(UnitParameters p) {
  return static_cast<std::uint8_t>(p.filter << 4 | p.shift);
}

// False for the bit patterns no encoder writes: a shift above 12 or bits 6 and 7 set.
constexpr bool UnpackParameters(std::uint8_t byte, UnitParameters* p) {
  p->filter = byte >> 4;
  p->shift = byte & 0x0F;
  return p->filter < kFilterCount && p->shift <= kShiftMax;
}

// Bytes 0..3 and 12..15 repeat the parameter bytes (as on CD-XA, where they guard against
// read errors); the decoder reads only bytes 4..11.
inline void CopyParameters(std::uint8_t* group) {
  std::copy(group + 4, group + 8, group);
  std::copy(group + 8, group + 12, group + 12);
}

// A channel's units are its samples in order: unit u holds block u / channels of channel
// u % channels. Returns the unit's first sample in the group's interleaved samples; its next
// samples follow every `channels` positions.
constexpr int UnitStart(int unit, int channels) {
  return unit / channels * kSamplesPerUnit * channels + unit % channels;
}

// Byte and nibble of sample i of a unit: even units take the low nibble, odd units the high.
constexpr int DataByteOffset(int unit, int i) { return kDataOffset + 4 * i + unit / 2; }
constexpr int NibbleShift(int unit) { return unit % 2 * 4; }

constexpr int SignExtendNibble(int nibble) { return nibble >= 8 ? nibble - 16 : nibble; }

constexpr int Predict(const History& h, int filter) {
  // An arithmetic shift, so the rounding is floor((sum + 32) / 64) for negative sums too.
  return (kWeightPrevious[filter] * h.previous + kWeightBefore[filter] * h.beforePrevious + 32) >> 6;
}

// The distance between neighbouring nibble values: 4096 at shift 0 down to 1 at shift 12.
constexpr int Step(int shift) { return 1 << (kShiftMax - shift); }

// The sample a signed nibble (-8..7) stands for, given the prediction.
constexpr int Dequantize(int nibble, int shift, int predicted) {
  return std::clamp(nibble * Step(shift) + predicted, -32768, 32767);
}

// Dequantize with this channel's prediction; moves the history on.
inline std::int16_t Reconstruct(History* h, UnitParameters p, int nibble) {
  const int sample = Dequantize(nibble, p.shift, Predict(*h, p.filter));
  h->beforePrevious = h->previous;
  h->previous = sample;
  return static_cast<std::int16_t>(sample);
}

constexpr std::uint64_t GroupsForFrames(std::uint64_t frames, int channels) {
  return (frames * static_cast<std::uint64_t>(channels) + kSamplesPerGroup - 1) / kSamplesPerGroup;
}

}  // namespace xa
