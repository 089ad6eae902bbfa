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

// Kept for the process once a character needs it: loading the configuration and the list of
// fonts is the slow part. Destroyed at exit, since some of what fontconfig allocates for it is
// reached by no pointer LeakSanitizer can see.
struct ConfigHolder {
  FcConfig* const config = FcInitLoadConfigAndFonts();
  ~ConfigHolder() {
    if (config != nullptr) FcConfigDestroy(config);
  }
};

FcConfig* SharedConfig() {
  static const ConfigHolder holder;
  return holder.config;
}

bool Covers(FcPattern* font, char32_t character) {
  FcCharSet* characters = nullptr;
  return FcPatternGetCharSet(font, FC_CHARSET, 0, &characters) == FcResultMatch &&
         FcCharSetHasChar(characters, character);
}

}  // namespace

std::string FindFontFileCovering(char32_t character) {
  FcConfig* config = SharedConfig();
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
  FcCharSet* wanted = FcCharSetCreate();
  if (config == nullptr || pattern == nullptr || wanted == nullptr) {
    if (pattern != nullptr) FcPatternDestroy(pattern);
    if (wanted != nullptr) FcCharSetDestroy(wanted);
    return "";
  }
  FcCharSetAddChar(wanted, character);
  FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
  FcCharSetDestroy(wanted);
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  std::string path;
  FcChar8* file = nullptr;
  if (match != nullptr && Covers(match, character) && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
    path = reinterpret_cast<const char*>(file);
  }
  if (match != nullptr) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return Readable(path) ? path : "";
}

std::string FindUiFontFile() {
  const std::string matched = FontconfigMatch();
  if (Readable(matched)) return matched;
  return Readable(kDebianPath) ? kDebianPath : "";
}
