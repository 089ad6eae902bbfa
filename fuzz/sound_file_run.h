// Loading one sound file into a CDSBuffer on an offline device, then mixing the start of it:
// the path every chart sound takes, shared by the sound fuzz entry points.
#pragma once

#include <cstddef>
#include <cstdint>

class CDSBuffer;

// Writes the bytes to a scratch file named `name`, loads it with `load` and, when that
// succeeds, plays it and pulls some mixed frames.
void RunSoundFile(const char* name, const std::uint8_t* data, std::size_t size, int (CDSBuffer::*load)());
