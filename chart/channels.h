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
  kLongNote,      // 51-59, 61-69: long-note heads and tails of lanes 11-19, 21-29, object id
};

// A long note's channel is its lane's key channel plus this: 51-59 and 61-69 for the two
// players. Key events that end a long note as #LNOBJ ids are moved onto these channels too, so
// that nothing plays or draws them as notes.
constexpr int kLongNoteChannelOffset = 0x40;
inline bool IsPlayedKeyChannel(int channel) {
  return (channel >= 0x11 && channel <= 0x19) || (channel >= 0x21 && channel <= 0x29);
}
inline bool IsLongNoteChannel(int channel) { return IsPlayedKeyChannel(channel - kLongNoteChannelOffset); }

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
