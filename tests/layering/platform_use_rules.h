// The layer rule beyond includes: system code neither asks which processor it is built for nor
// calls POSIX; both belong to platform/. Refused in system code: an #if, #ifdef, #ifndef or
// #elif that names a processor's macro (__x86_64__, __SSE2__, __aarch64__ and the like), a
// processor's builtin (__builtin_ia32_..., __builtin_cpu_...) or target attribute, and a call of
// a POSIX or GNU function that the C and C++ standards do not have (fileno, memrchr, open, mmap
// and the like). The loader's processor forms, chart/loader/processor_forms.h, are the one file
// of system code that may ask the processor. Comments and string literals are not looked at.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/layering/include_rules.h"

std::vector<IncludeViolation> CheckPlatformUse(const std::filesystem::path& file, const std::string& text);
