// RIFF files for tests: building them chunk by chunk (sizes may lie on purpose), reading the
// format and data chunks back, and making fixtures with sox.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

inline std::string Le16(std::uint32_t value) {
  return std::string{static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

inline std::string Le32(std::uint32_t value) { return Le16(value & 0xFFFF) + Le16(value >> 16); }

// A chunk: id, size (the body's own size unless `declaredBytes` says otherwise), body, pad byte.
inline std::string Chunk(const std::string& id, const std::string& body, std::int64_t declaredBytes = -1) {
  const std::uint32_t size = declaredBytes < 0 ? static_cast<std::uint32_t>(body.size()) : static_cast<std::uint32_t>(declaredBytes);
  return id + Le32(size) + body + (body.size() % 2 == 1 ? std::string(1, '\0') : std::string());
}

// "RIFF", size, form type and the chunks.
inline std::string Riff(const std::string& form, const std::string& chunks, std::int64_t declaredBytes = -1) {
  const std::int64_t size = declaredBytes < 0 ? static_cast<std::int64_t>(4 + chunks.size()) : declaredBytes;
  return "RIFF" + Le32(static_cast<std::uint32_t>(size)) + form + chunks;
}

// The 16 bytes of a PCMWAVEFORMAT (add Le16(cbSize) and extra bytes for a WAVEFORMATEX).
inline std::string FormatBody(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                              std::uint16_t blockAlign, std::uint32_t bytesPerSec) {
  return Le16(tag) + Le16(channels) + Le32(rate) + Le32(bytesPerSec) + Le16(blockAlign) + Le16(bits);
}

inline std::string PcmFormatBody(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits) {
  const std::uint16_t blockAlign = static_cast<std::uint16_t>(channels * bits / 8);
  return FormatBody(1, channels, rate, bits, blockAlign, rate * blockAlign);
}

inline std::string ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The bodies of the first "fmt " and "data" chunks of a well-formed RIFF/WAVE file.
inline bool SplitWave(const std::string& file, std::string& format, std::string& data) {
  auto read32 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(file[at])) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(file[at + 1])) << 8) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(file[at + 2])) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(file[at + 3])) << 24);
  };
  bool haveFormat = false, haveData = false;
  for (std::size_t at = 12; at + 8 <= file.size();) {
    const std::string id = file.substr(at, 4);
    const std::uint32_t size = read32(at + 4);
    if (id == "fmt " && !haveFormat) format = file.substr(at + 8, size), haveFormat = true;
    if (id == "data" && !haveData) data = file.substr(at + 8, size), haveData = true;
    at += 8 + size + (size & 1);
  }
  return haveFormat && haveData;
}

// Runs sox with `arguments`, in which {} stands for the output file `name` in `dir`; the path.
inline std::filesystem::path Sox(const std::filesystem::path& dir, const std::string& name, std::string arguments) {
  const std::filesystem::path out = dir / name;
  arguments.replace(arguments.find("{}"), 2, "'" + out.string() + "'");
  const std::string command = "sox " + arguments + " 2>/dev/null";
  return std::system(command.c_str()) == 0 ? out : std::filesystem::path();
}
