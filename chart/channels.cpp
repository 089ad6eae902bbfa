// The channel table.
#include "chart/channels.h"

namespace {

// Expands a short list of channel ranges into one array entry per code, while compiling, so that
// ChannelKindOf needs only a bounds check and an index.
struct ChannelRange {
  int first;
  // Inclusive: 0x11 to 0x19 fills nine codes and leaves 0x1A at kNone. It must stay below kCodes,
  // the size of the array it indexes.
  int last;
  ChannelKind kind;
};

// Channels 31-39 and 41-49 go into the key list, though playback neither draws nor plays them.
constexpr ChannelRange kChannels[] = {
    {0x01, 0x01, ChannelKind::kBgm},       {0x02, 0x02, ChannelKind::kLength},
    {0x03, 0x03, ChannelKind::kBpmInPair}, {0x04, 0x04, ChannelKind::kImage},
    {0x06, 0x07, ChannelKind::kImage},     {0x08, 0x08, ChannelKind::kBpmFromTable},
    {0x09, 0x09, ChannelKind::kStop},      {0x51, 0x59, ChannelKind::kLongNote},
    {0x61, 0x69, ChannelKind::kLongNote},
    {0x11, 0x19, ChannelKind::kKey},       {0x21, 0x29, ChannelKind::kKey},
    {0x31, 0x39, ChannelKind::kKey},       {0x41, 0x49, ChannelKind::kKey},
};

}  // namespace

constexpr ChannelKinds::ChannelKinds() : kind() {
  for (ChannelKind& k : kind) k = ChannelKind::kNone;
  for (const ChannelRange& range : kChannels) {
    for (int channel = range.first; channel <= range.last; ++channel) kind[channel] = range.kind;
  }
}

// The header's extern declaration gives this constexpr object external linkage; without it the
// name would be local to this file.
constexpr ChannelKinds kChannelKinds;
