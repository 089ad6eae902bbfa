// The process clock behind timeGetTime and Sleep: unsigned 32-bit milliseconds that wrap at
// 2^32 like the Windows multimedia timer.
//
// Real mode (the default) reads CLOCK_MONOTONIC. Virtual mode is for tests and offline
// rendering: the clock stands still until Sleep or PlatformClockAdvance moves it, so a frame
// loop runs deterministically and as fast as the machine allows. Busy waits that poll the
// clock need it to move on each read: msPerRead sets how far every read advances it.
#pragma once

#include <cstdint>

std::uint32_t PlatformClockNowMs();
// The same clock in microseconds, not wrapped (PlatformClockNowMs is this / 1000 modulo 2^32);
// in virtual mode the virtual milliseconds (wrapping as they do) × 1000, read without moving
// the clock on.
std::int64_t PlatformClockNowUs();

void PlatformClockUseVirtual(std::uint32_t startMs, std::uint32_t msPerRead = 0);
void PlatformClockUseReal();
bool PlatformClockIsVirtual();

// Moves the virtual clock on; ignored in real mode.
void PlatformClockAdvance(std::uint32_t ms);
