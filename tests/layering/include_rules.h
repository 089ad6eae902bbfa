// The layer rule as a check of #include lines. System code (app, chart, common, playback,
// sound, video) includes the standard library, other system headers, the XA library's public
// header and the platform's public headers only: platform/windows_types.h and
// platform/<component>/<name>.h without the _private suffix, and no header of a folder above its
// own (common, then chart beside sound and video, then playback, then app). Platform code includes no system
// header. Other folders (tools, tests, bench, xacodec) are not checked.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// One forbidden include: where it is and why it is refused.
struct IncludeViolation {
  std::string file;  // relative to the source tree's top
  int line;
  std::string reason;
};

// The forbidden includes of one file, `file` being its path from the top of the tree.
std::vector<IncludeViolation> CheckIncludes(const std::filesystem::path& file, const std::string& text);

// The forbidden includes of every source and header under the checked folders of `top`, and
// their other breaches of the layer rule (platform_use_rules.h).
std::vector<IncludeViolation> CheckTree(const std::filesystem::path& top);
