// What every program of the project answers to --help and --version, the same way in all of
// them: the version is the build's (project() in the top CMakeLists.txt).
#pragma once

constexpr const char kVelmoraVersion[] = VELMORA_VERSION;

// --help or -h.
bool IsHelpOption(const char* argument);
// --version.
bool IsVersionOption(const char* argument);

// "<program> <version>" and the copyright and licence line, on standard output.
void PrintVersion(const char* program);
