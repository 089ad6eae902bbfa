// The XA encoder: 16-bit PCM in, a complete XA file image out. Each sound unit gets the
// filter and shift that reproduce its 28 samples with the least squared error, given the
// history the decoder will have at that point.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// samples: frameCount × channels interleaved samples (left first). Stores the 32-byte header
// and the body in *file and returns true; returns false, with *file emptied, when channels is
// not 1 or 2, sampleRate lies outside 8,000 to 192,000 Hz or the sound is too long for the
// header's 32-bit sizes.
bool XaEncode(const std::int16_t* samples, std::size_t frameCount, int channels,
              std::uint32_t sampleRate, std::vector<std::uint8_t>* file);
