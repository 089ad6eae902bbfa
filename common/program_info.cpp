/*
 * Recognises the help and version options by comparing the whole argument, case included, and
 * prints the version line under the program name the caller passes.
 */
#include "common/program_info.h"

#include <cstdio>
#include <cstring>

bool IsHelpOption(const char* argument) {
  return std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0;
}

bool IsVersionOption(const char* argument) { return std::strcmp(argument, "--version") == 0; }

void PrintVersion(const char* program) {
  std::printf("%s %s\nCopyright 2025-2027 The Velmora developers. Free software under the MIT licence.\n", program,
              kVelmoraVersion);
}
