// The popups' text: which face draws it (the font file, opened once per process, or the bitmap
// font), text made safe to draw, fitting text into a width, and labels with mnemonics.
#include <cstdio>
#include <vector>

#include "platform/kernel32/text_encoding.h"
#include "platform/user32/popup_paint_private.h"

namespace {

constexpr int kFontPixelSize = 12;  // readable at 1:1 in a 452 x 280 window
const char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

bool g_forceFallback = false;  // the test hook's choice

const TextFace* OpenedFontFile() {
  static const std::unique_ptr<TextFace> face = [] {
    std::unique_ptr<TextFace> opened = OpenTtfFace(FindUiFontFile(), kFontPixelSize);
    if (opened == nullptr) {
      std::fprintf(stderr, "velmora: no font file for menus and message boxes (looked for DejaVu Sans through "
                           "fontconfig and at /usr/share/fonts/truetype/dejavu/); using the built-in font\n");
      return opened;
    }
    return OpenFontChain(std::move(opened), kFontPixelSize);
  }();
  return face.get();
}

// The byte offsets where each of the first `limit` characters of valid UTF-8 ends.
std::vector<std::size_t> CharacterEnds(const std::string& utf8, std::size_t limit) {
  std::vector<std::size_t> ends;
  const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
  for (std::size_t i = 0; i < utf8.size() && ends.size() < limit;) {
    const std::size_t length = Utf8SequenceLength(bytes + i, utf8.size() - i);
    i += length == 0 ? 1 : length;
    ends.push_back(i);
  }
  return ends;
}

}  // namespace

void PopupTextForceFallbackFont(bool force) { g_forceFallback = force; }

const TextFace& PopupFace() {
  if (g_forceFallback) return FallbackFace();
  const TextFace* opened = OpenedFontFile();
  return opened != nullptr ? *opened : FallbackFace();
}

std::string SanitizedUtf8(const char* text, std::size_t size) {
  std::string out;
  out.reserve(size);
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  for (std::size_t i = 0; i < size;) {
    const std::size_t length = Utf8SequenceLength(bytes + i, size - i);
    if (length == 0) {
      out += kReplacement;
      ++i;
    } else {
      out.append(text + i, length);
      i += length;
    }
  }
  return out;
}

// Widths grow with the prefix, so a binary search over character ends finds the longest that
// fits. No character is narrower than a pixel, so no more than maxWidth characters can fit.
std::size_t FittingPrefixBytes(const TextFace& face, const std::string& utf8, int maxWidth) {
  if (maxWidth <= 0) return 0;
  if (face.Width(utf8) <= maxWidth) return utf8.size();
  const std::vector<std::size_t> ends = CharacterEnds(utf8, static_cast<std::size_t>(maxWidth) + 1);
  std::size_t fitting = 0;  // characters known to fit
  std::size_t most = ends.size();  // characters that may fit
  while (fitting < most) {
    const std::size_t middle = (fitting + most + 1) / 2;
    if (face.Width(utf8.substr(0, ends[middle - 1])) <= maxWidth) {
      fitting = middle;
    } else {
      most = middle - 1;
    }
  }
  return fitting == 0 ? 0 : ends[fitting - 1];
}

Label ParseLabel(const std::string& utf8) {
  Label label{std::string(), std::string::npos, std::string::npos};
  const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
  for (std::size_t i = 0; i < utf8.size();) {
    if (utf8[i] == '&' && i + 1 < utf8.size() && utf8[i + 1] == '&') {
      label.shown += '&';
      i += 2;
      continue;
    }
    if (utf8[i] == '&') {
      ++i;
      if (i < utf8.size() && label.mnemonicBegin == std::string::npos) label.mnemonicBegin = label.shown.size();
      continue;
    }
    const std::size_t length = Utf8SequenceLength(bytes + i, utf8.size() - i);
    const std::size_t taken = length == 0 ? 1 : length;
    label.shown.append(utf8, i, taken);
    if (label.mnemonicBegin == label.shown.size() - taken) label.mnemonicEnd = label.shown.size();
    i += taken;
  }
  if (label.mnemonicEnd == std::string::npos) label.mnemonicBegin = std::string::npos;
  return label;
}

void DrawLabel(PopupPicture& picture, int x, int top, const Label& label, std::uint32_t colour) {
  const TextFace& face = PopupFace();
  face.Draw(picture, x, top, label.shown, colour);
  if (label.mnemonicBegin == std::string::npos) return;
  const int left = x + face.Width(label.shown.substr(0, label.mnemonicBegin));
  const int right = x + face.Width(label.shown.substr(0, label.mnemonicEnd));
  const int underline = top + face.Ascent() + 1;
  FillRect(picture, RECT{left, underline, right, underline + 1}, colour);
}
