// Popup text in any script: a run of characters that the first font has goes to it; each other
// character goes to the first font of the chain that has it, and when none does, fontconfig is
// asked once for a font that covers it (a CJK font for Japanese, Korean and Chinese), which then
// joins the chain. Popups are drawn on one thread; the chain grows as text needs it.
#include <algorithm>
#include <set>
#include <vector>

#include "platform/kernel32/text_encoding.h"
#include "platform/user32/popup_paint_private.h"

namespace {

// Enough for the scripts of a chart's texts; a text that needs more draws the rest with the
// first font.
constexpr std::size_t kMostFonts = 8;

char32_t CodePointAt(const std::string& utf8, std::size_t at, std::size_t length) {
  const auto* s = reinterpret_cast<const unsigned char*>(utf8.data() + at);
  if (length <= 1) return s[0];
  char32_t c = s[0] & (0xFF >> (length + 1));
  for (std::size_t i = 1; i < length; ++i) c = (c << 6) | (s[i] & 0x3F);
  return c;
}

class FontChain : public TextFace {
 public:
  FontChain(std::unique_ptr<TextFace> first, int pixelSize) : pixelSize_(pixelSize) {
    faces_.push_back(std::move(first));
  }

  int LineHeight() const override { return faces_.front()->LineHeight(); }
  int Ascent() const override { return faces_.front()->Ascent(); }
  int Width(const std::string& utf8) const override {
    int width = 0;
    ForEachRun(utf8, [&](const TextFace& face, const std::string& run) { width += face.Width(run); });
    return width;
  }
  void Draw(PopupPicture& picture, int x, int top, const std::string& utf8, std::uint32_t colour) const override {
    ForEachRun(utf8, [&](const TextFace& face, const std::string& run) {
      face.Draw(picture, x, top, run, colour);
      x += face.Width(run);
    });
  }
  bool Provides(char32_t character) const override { return faces_[FaceFor(character)]->Provides(character); }

 private:
  // Calls visit(face, run) for each run of characters that one face draws, in order.
  template <typename Visit>
  void ForEachRun(const std::string& utf8, Visit visit) const {
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
    std::size_t runStart = 0;
    std::size_t runFace = 0;
    for (std::size_t i = 0; i < utf8.size();) {
      const std::size_t length = std::max<std::size_t>(Utf8SequenceLength(bytes + i, utf8.size() - i), 1);
      const std::size_t face = FaceFor(CodePointAt(utf8, i, length));
      if (face != runFace && i > runStart) {
        visit(*faces_[runFace], utf8.substr(runStart, i - runStart));
        runStart = i;
      }
      runFace = face;
      i += length;
    }
    if (runStart < utf8.size()) visit(*faces_[runFace], utf8.substr(runStart));
  }

  std::size_t FaceFor(char32_t character) const {
    for (std::size_t i = 0; i < faces_.size(); ++i) {
      if (faces_[i]->Provides(character)) return i;
    }
    return AddFaceFor(character) ? faces_.size() - 1 : 0;
  }

  bool AddFaceFor(char32_t character) const {
    if (faces_.size() >= kMostFonts || !uncovered_.insert(character).second) return false;
    const std::string file = FindFontFileCovering(character);
    if (file.empty() || !triedFiles_.insert(file).second) return false;
    std::unique_ptr<TextFace> face = OpenTtfFace(file, pixelSize_);
    if (face == nullptr || !face->Provides(character)) return false;
    faces_.push_back(std::move(face));
    return true;
  }

  const int pixelSize_;
  mutable std::vector<std::unique_ptr<TextFace>> faces_;  // the first font, then those added
  mutable std::set<char32_t> uncovered_;  // characters already looked for
  mutable std::set<std::string> triedFiles_;
};

}  // namespace

std::unique_ptr<TextFace> OpenFontChain(std::unique_ptr<TextFace> first, int pixelSize) {
  return std::make_unique<FontChain>(std::move(first), pixelSize);
}
