// Finding the user-interface font's file: fontconfig's match for DejaVu Sans, else the path
// Debian's fonts-dejavu-core installs it at.
#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include "platform/user32/popup_paint_private.h"

namespace {

constexpr const char* kFamily = "DejaVu Sans";
constexpr const char* kDebianPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

bool Readable(const std::string& path) { return !path.empty() && access(path.c_str(), R_OK) == 0; }

// fontconfig's best match for the family (which may be another sans-serif font when DejaVu is
// missing); a configuration of our own, so nothing of fontconfig's stays behind.
std::string FontconfigMatch() {
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (config == nullptr) return "";
  std::string path;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(kFamily));
  if (pattern != nullptr) {
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcChar8* file = nullptr;
    if (match != nullptr && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
      path = reinterpret_cast<const char*>(file);
    }
    if (match != nullptr) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
  }
  FcConfigDestroy(config);
  return path;
}

}  // namespace

std::string FindUiFontFile() {
  const std::string matched = FontconfigMatch();
  if (Readable(matched)) return matched;
  return Readable(kDebianPath) ? kDebianPath : "";
}
