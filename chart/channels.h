// The channels of channel lines (#mmmcc:data) that the chart takes, and what each holds.
#pragma once

enum class ChannelKind {
  kNone,          // not taken: the line still counts for the highest measure in use
  kBgm,           // 01: background sound, object id
  kLength,        // 02: measure length, one decimal number
  kBpmInPair,     // 03: tempo change, the pair read as a hexadecimal BPM
  kBpmFromTable,  // 08: tempo change, the BPM of the pair's #BPMxx
  kImage,         // 04, 06, 07: image change, BGA id
  kKey,           // 11-19, 21-29, 31-39, 41-49: key sound, object id
  kStop,          // 09: stop, the id of a #STOPxx
};

// Image events that carry a BgaDef rather than a plain image have this added to their channel.
constexpr int kBgaDefChannel = 0xF00;

// The channel table, as a lookup by channel code (two hexadecimal digits): both passes ask it
// for every channel line.
struct ChannelKinds {
  static constexpr int kCodes = 256;
  ChannelKind kind[kCodes];
  constexpr ChannelKinds();
};
extern const ChannelKinds kChannelKinds;

inline ChannelKind ChannelKindOf(int channel) {
  if (channel < 0 || channel >= ChannelKinds::kCodes) return ChannelKind::kNone;
  return kChannelKinds.kind[channel];
}
