// The encoder: a greedy search per sound unit over the 4 filters × 13 shifts, scored by the
// squared error of the samples the decoder will reconstruct.
#include "xacodec/xa_encoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#include "xacodec/file_header.h"
#include "xacodec/sound_group.h"

namespace {

using xa::kSamplesPerUnit;

// Encodes PCM by running the decoder's own reconstruction on each candidate coding. XaEncode
// builds the header and a zeroed file image, EncodeBody cuts the samples into padded groups, and
// EncodeGroup has BestCode pick a coding for each unit and WriteUnit store it. The winning
// UnitCode also carries the history it leaves behind, which becomes the start of that channel's
// next unit.
struct UnitCode {
  xa::UnitParameters params{0, 0};
  std::array<std::uint8_t, kSamplesPerUnit> nibbles{};  // 4-bit two's complement
  xa::History history;                                  // after the unit
  std::int64_t squaredError = std::numeric_limits<std::int64_t>::max();
};

// The nibble whose sample, before clamping to 16 bits, lies nearest the target. Steps are
// exact powers of two, so rounding the scaled residual finds it.
int NearestNibble(int target, int predicted, int shift) {
  const int step = xa::Step(shift);
  const int residual = target - predicted;
  const int halfStep = residual >= 0 ? step / 2 : -step / 2;
  return std::clamp((residual + halfStep) / step, -8, 7);
}

// Each prediction uses the reconstructed samples, not the originals, so quantization errors feed
// into later predictions exactly as they will in the decoder. The history is a copy, leaving the
// caller's untouched for the next candidate.
UnitCode TryParameters(const std::int16_t* target, int stride, xa::History start,
                       xa::UnitParameters params) {
  UnitCode code;
  code.params = params;
  code.history = start;
  code.squaredError = 0;
  for (int i = 0; i < kSamplesPerUnit; ++i) {
    const int wanted = target[i * stride];
    const int nibble = NearestNibble(wanted, xa::Predict(code.history, params.filter), params.shift);
    const int error = xa::Reconstruct(&code.history, params, nibble) - wanted;
    // Widened before multiplying: a single error can approach 65,535, whose square does not fit in
    // 32 bits.
    code.squaredError += static_cast<std::int64_t>(error) * error;
    code.nibbles[i] = static_cast<std::uint8_t>(nibble & 0x0F);
  }
  return code;
}

UnitCode BestCode(const std::int16_t* target, int stride, const xa::History& start) {
  UnitCode best;
  for (int filter = 0; filter < xa::kFilterCount; ++filter) {
    for (int shift = 0; shift <= xa::kShiftMax; ++shift) {
      UnitCode code = TryParameters(target, stride, start, {filter, shift});
      // The strict comparison keeps the earliest candidate on a tie, so silence after a zero
      // history is coded with filter 0 and shift 0.
      if (code.squaredError < best.squaredError) best = code;
    }
  }
  return best;
}

// Two units share each data byte, so nibbles are ORed in and the group must start out zeroed.
// Units 4 and 5 both write byte 18 for sample 0, low and high nibble.
void WriteUnit(const UnitCode& code, int unit, std::uint8_t* group) {
  group[xa::kParameterOffset + unit] = xa::PackParameters(code.params);
  for (int i = 0; i < kSamplesPerUnit; ++i) {
    group[xa::DataByteOffset(unit, i)] |= static_cast<std::uint8_t>(code.nibbles[i] << xa::NibbleShift(unit));
  }
}

// One group from its interleaved samples, the padding after the sound already silent.
void EncodeGroup(const std::int16_t* samples, int channels, xa::History* history,
                 std::uint8_t* group) {
  for (int unit = 0; unit < xa::kUnitsPerGroup; ++unit) {
    xa::History& channelHistory = history[unit % channels];
    const UnitCode code = BestCode(samples + xa::UnitStart(unit, channels), channels, channelHistory);
    WriteUnit(code, unit, group);
    // Must be stored before the channel's next unit is searched: in stereo, unit 2 continues from
    // unit 0.
    channelHistory = code.history;
  }
  // Runs last, since it copies the parameter bytes that all eight WriteUnit calls have set.
  xa::CopyParameters(group);
}

void EncodeBody(const std::int16_t* samples, std::size_t sampleCount, int channels,
                std::uint8_t* body, std::uint32_t groups) {
  xa::History history[2];
  std::int16_t groupSamples[xa::kSamplesPerGroup];
  for (std::uint32_t g = 0; g < groups; ++g) {
    const std::size_t first = static_cast<std::size_t>(g) * xa::kSamplesPerGroup;
    // With 2,000 samples the ninth group starts at 1,792 and takes 208; the other 16 are filled
    // with zeros.
    const std::size_t count = std::min<std::size_t>(xa::kSamplesPerGroup, sampleCount - first);
    std::fill(std::copy(samples + first, samples + first + count, groupSamples),
              groupSamples + xa::kSamplesPerGroup, 0);
    EncodeGroup(groupSamples, channels, history, body + static_cast<std::size_t>(g) * xa::kGroupBytes);
  }
}

}  // namespace

bool XaEncode(const std::int16_t* samples, std::size_t frameCount, int channels,
              std::uint32_t sampleRate, std::vector<std::uint8_t>* file) {
  file->clear();
  XaFileHeader header;
  if (!xa::MakeFileHeader(channels, sampleRate, frameCount, &header)) return false;
  // The zero fill is what WriteUnit's ORs rely on. With no frames the file is just the header.
  file->assign(kXaFileHeaderBytes + header.nBodyBytes, 0);
  std::memcpy(file->data(), &header, kXaFileHeaderBytes);
  EncodeBody(samples, frameCount * static_cast<std::size_t>(channels), channels,
             file->data() + kXaFileHeaderBytes, header.nBodyBytes / xa::kGroupBytes);
  return true;
}
