// Window socket file names: writing them and reading them back.
#include "platform/user32/window_socket_name_private.h"

#include <cstdio>

namespace {

// Packs a window's pid, handle and class name into one file name and takes such a name apart
// again. The reader splits the name at the dots, then parses pid, handle and class name in turn
// and gives up at the first that fails. Both directions share one test for bytes kept as they are,
// so changing it changes what is written and what is accepted together.
constexpr int kHandleDigits = 16;
const char kHexDigits[] = "0123456789ABCDEF";

bool IsKeptByte(unsigned char byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
         byte == '_' || byte == '-';
}

// Upper-case only, so that each class name has exactly one spelling.
int HexValue(char digit) {
  if (digit >= '0' && digit <= '9') return digit - '0';
  if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
  return -1;
}

// Nine digits at most keep the value within 32 bits; refusing a leading zero leaves one spelling
// per pid and rules out 0.
bool ParseDecimalPid(const std::string& text, pid_t* pid) {
  if (text.empty() || text.size() > 9 || text[0] == '0') return false;
  long value = 0;
  for (char digit : text) {
    if (digit < '0' || digit > '9') return false;
    value = value * 10 + (digit - '0');
  }
  *pid = static_cast<pid_t>(value);
  return true;
}

bool ParseHandle(const std::string& text, std::uint64_t* handle) {
  if (text.size() != kHandleDigits) return false;
  std::uint64_t value = 0;
  for (char digit : text) {
    const int nibble = HexValue(digit);
    if (nibble < 0) return false;
    value = (value << 4) | static_cast<std::uint64_t>(nibble);
  }
  *handle = value;
  return true;
}

bool DecodeClassName(const std::string& text, std::string* className) {
  className->clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    if (IsKeptByte(byte)) {
      className->push_back(static_cast<char>(byte));
      continue;
    }
    // Both digits must exist: "%4" ends too early, "%20" gives 2 * 16 + 0 = 32, a space.
    if (byte != '%' || i + 2 >= text.size()) return false;
    const int high = HexValue(text[i + 1]);
    const int low = HexValue(text[i + 2]);
    // An escaped byte that needed no escape is refused, such as "%41" for 'A'.
    if (high < 0 || low < 0 || IsKeptByte(static_cast<unsigned char>(high * 16 + low))) return false;
    className->push_back(static_cast<char>(high * 16 + low));
    i += 2;
  }
  return true;
}

}  // namespace

std::string FormatWindowSocketName(const WindowSocketName& name) {
  char prefix[40];
  std::snprintf(prefix, sizeof prefix, "%ld.%016llX.", static_cast<long>(name.pid),
                static_cast<unsigned long long>(name.handle));
  std::string fileName = prefix;
  for (char character : name.className) {
    // Unsigned, so that bytes from 0x80 up index the digit table correctly: 0x83 becomes "%83".
    const unsigned char byte = static_cast<unsigned char>(character);
    if (IsKeptByte(byte)) {
      fileName.push_back(character);
    } else {
      fileName.push_back('%');
      fileName.push_back(kHexDigits[byte >> 4]);
      fileName.push_back(kHexDigits[byte & 0xF]);
    }
  }
  return fileName;
}

bool ParseWindowSocketName(const std::string& fileName, WindowSocketName* name) {
  const std::size_t firstDot = fileName.find('.');
  if (firstDot == std::string::npos) return false;
  // Counted, not searched: in "12.", the first dot is at 2, so the second must be at 2 + 1 + 16 =
  // 19.
  const std::size_t secondDot = firstDot + 1 + kHandleDigits;
  if (secondDot >= fileName.size() || fileName[secondDot] != '.') return false;
  // Filled locally, so the caller's record stays unchanged on failure.
  WindowSocketName parsed;
  if (!ParseDecimalPid(fileName.substr(0, firstDot), &parsed.pid)) return false;
  if (!ParseHandle(fileName.substr(firstDot + 1, kHandleDigits), &parsed.handle)) return false;
  if (WindowHandlePid(parsed.handle) != parsed.pid) return false;
  if (!DecodeClassName(fileName.substr(secondDot + 1), &parsed.className)) return false;
  *name = parsed;
  return true;
}
