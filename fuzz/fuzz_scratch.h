// What the fuzz entry points share: a private scratch folder for the files they load, and a
// debug channel that drops what the loaders log about broken inputs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The folder, made on first use and removed at exit.
const std::string& ScratchFolder();
// Writes the bytes to `name` in the scratch folder and returns the file's path.
std::string WriteScratchFile(const std::string& name, const std::uint8_t* data, std::size_t size);
// Sends debug output nowhere: every rejected input logs, and the log is not what is fuzzed.
void SilenceDebugOutput();
