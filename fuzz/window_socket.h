// The one window socket of this process in the scratch runtime directory, and a datagram sent
// to it as another process would send it. For the window datagram targets.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/user32/user32.h"

// Makes the scratch folder the runtime directory; before the window is created.
void UseScratchRuntimeDirectory();
// A socket connected to the only window socket there; aborts when there is none.
int ConnectToOnlyWindowSocket();
// Sends the input as a datagram to `window`: its first eight bytes are the target handle XOR
// the window's own, so that inputs (and corpus files) stay meaningful whatever the process id,
// which handles hold. Longer inputs are cut at 4,096 bytes, which say nothing more.
void SendWindowInput(int sender, HWND window, const std::uint8_t* data, std::size_t size);
