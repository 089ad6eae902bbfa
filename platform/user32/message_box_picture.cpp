// The message box's picture, in the look of a classic Windows box: a raised frame, a caption bar
// shaded from dark to light blue, the icon, the text and a default OK button. Drawing and the
// button's position share one layout.
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/user32/popup_paint_private.h"

namespace {

constexpr std::uint32_t kCaptionText = 0xFFFFFF;
constexpr std::uint32_t kCaptionLeft = 0x0A246A;
constexpr std::uint32_t kCaptionRight = 0xA6CAF0;
constexpr EdgeColours kButtonEdge{kPopupLight, kPopupFace, kPopupShadow, kPopupDarkShadow};

constexpr int kBorder = 3;  // the raised edge and one pixel of face
constexpr int kCaptionHeight = 18;
constexpr int kCaptionTextLeft = 4;
constexpr int kMargin = 12;          // around the icon, the text and the button
constexpr int kWrapWidth = 360;      // longer lines are wrapped
constexpr std::size_t kMaxLines = 30;  // more are not shown
constexpr int kMinimumWidth = 160;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kFocusInset = 4;  // the dotted focus rectangle inside the button

struct BoxLayout {
  int width;
  int height;
  std::string caption;  // cut to the caption bar
  std::vector<std::string> lines;
  RECT icon;  // empty when there is none
  int textLeft;
  int textTop;
  RECT button;
};

// The longest start of `rest` to show on one line, and how much of `rest` that line uses up
// (a space where it breaks goes with it).
std::pair<std::string, std::size_t> NextLine(const TextFace& face, const std::string& rest) {
  // At most kWrapWidth characters fit, of at most 4 bytes; measure no more than that.
  std::size_t window = std::min(rest.size(), static_cast<std::size_t>(kWrapWidth) * 4);
  while (window < rest.size() && (static_cast<unsigned char>(rest[window]) & 0xC0) == 0x80) --window;
  const std::string candidate = rest.substr(0, window);
  std::size_t fit = FittingPrefixBytes(face, candidate, kWrapWidth);
  if (fit == rest.size()) return {rest, rest.size()};
  const std::size_t space = candidate.rfind(' ', fit);
  if (space != std::string::npos && space > 0) return {rest.substr(0, space), space + 1};
  if (fit == 0) fit = 1;  // a character wider than the box still takes a line of its own
  while (fit < rest.size() && (static_cast<unsigned char>(rest[fit]) & 0xC0) == 0x80) ++fit;
  return {rest.substr(0, fit), fit};
}

std::vector<std::string> WrappedLines(const TextFace& face, const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (lines.size() < kMaxLines) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    std::string paragraph = text.substr(start, end - start);
    if (!paragraph.empty() && paragraph.back() == '\r') paragraph.pop_back();
    do {
      std::pair<std::string, std::size_t> line = NextLine(face, paragraph);
      lines.push_back(std::move(line.first));
      paragraph.erase(0, line.second);
    } while (!paragraph.empty() && lines.size() < kMaxLines);
    if (end == text.size()) break;
    start = end + 1;
  }
  return lines;
}

int WidestLine(const TextFace& face, const std::vector<std::string>& lines) {
  int widest = 0;
  for (const std::string& line : lines) widest = std::max(widest, face.Width(line));
  return widest;
}

BoxLayout LayOut(const char* captionUtf8, const char* textUtf8, UINT type) {
  const TextFace& face = PopupFace();
  const char* caption = captionUtf8 != nullptr ? captionUtf8 : "";
  const char* text = textUtf8 != nullptr ? textUtf8 : "";
  BoxLayout layout{};
  layout.caption = SanitizedUtf8(caption, std::strlen(caption));
  layout.lines = WrappedLines(face, SanitizedUtf8(text, std::strlen(text)));
  const int clientTop = kBorder + kCaptionHeight;
  const bool icon = MessageBoxHasIcon(type);
  layout.icon = icon ? RECT{kBorder + kMargin, clientTop + kMargin, kBorder + kMargin + kIconSize,
                            clientTop + kMargin + kIconSize}
                     : RECT{0, 0, 0, 0};
  layout.textLeft = icon ? layout.icon.right + kMargin : kBorder + kMargin;
  const int textHeight = static_cast<int>(layout.lines.size()) * face.LineHeight();
  const int contentHeight = std::max(textHeight, icon ? kIconSize : 0);
  layout.textTop = clientTop + kMargin + (contentHeight - textHeight) / 2;
  const int captionWidth = std::min(face.Width(layout.caption), kWrapWidth);
  layout.width = std::max({kMinimumWidth, layout.textLeft + WidestLine(face, layout.lines) + kMargin + kBorder,
                           2 * (kBorder + kMargin) + kButtonWidth, 2 * (kBorder + kCaptionTextLeft) + captionWidth});
  const int buttonTop = clientTop + kMargin + contentHeight + kMargin;
  const int buttonLeft = (layout.width - kButtonWidth) / 2;
  layout.button = RECT{buttonLeft, buttonTop, buttonLeft + kButtonWidth, buttonTop + kButtonHeight};
  layout.height = buttonTop + kButtonHeight + kMargin + kBorder;
  layout.caption.resize(FittingPrefixBytes(face, layout.caption, layout.width - 2 * (kBorder + kCaptionTextLeft)));
  return layout;
}

std::uint32_t Shade(std::uint32_t from, std::uint32_t to, int step, int steps) {
  std::uint32_t colour = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int a = static_cast<int>((from >> shift) & 0xFF), b = static_cast<int>((to >> shift) & 0xFF);
    colour |= static_cast<std::uint32_t>(a + (b - a) * step / std::max(steps, 1)) << shift;
  }
  return colour;
}

void DrawCaption(PopupPicture& picture, const BoxLayout& layout) {
  const int width = layout.width - 2 * kBorder;
  for (int column = 0; column < width; ++column) {
    FillRect(picture, RECT{kBorder + column, kBorder, kBorder + column + 1, kBorder + kCaptionHeight},
             Shade(kCaptionLeft, kCaptionRight, column, width - 1));
  }
  const TextFace& face = PopupFace();
  const int top = kBorder + (kCaptionHeight - face.LineHeight()) / 2;
  face.Draw(picture, kBorder + kCaptionTextLeft, top, layout.caption, kCaptionText);
}

void DrawDottedRect(PopupPicture& picture, const RECT& r, std::uint32_t colour) {
  for (LONG x = r.left; x < r.right; x += 2) {
    FillRect(picture, RECT{x, r.top, x + 1, r.top + 1}, colour);
    FillRect(picture, RECT{x, r.bottom - 1, x + 1, r.bottom}, colour);
  }
  for (LONG y = r.top; y < r.bottom; y += 2) {
    FillRect(picture, RECT{r.left, y, r.left + 1, y + 1}, colour);
    FillRect(picture, RECT{r.right - 1, y, r.right, y + 1}, colour);
  }
}

// The default button: a black frame around the raised edge, the focus rectangle inside.
void DrawOkButton(PopupPicture& picture, const RECT& r) {
  FillRect(picture, r, kPopupText);
  DrawEdge(picture, RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, kButtonEdge);
  FillRect(picture, RECT{r.left + 3, r.top + 3, r.right - 3, r.bottom - 3}, kPopupFace);
  DrawDottedRect(picture, RECT{r.left + kFocusInset, r.top + kFocusInset, r.right - kFocusInset, r.bottom - kFocusInset},
                 kPopupText);
  const TextFace& face = PopupFace();
  const int left = r.left + (r.right - r.left - face.Width("OK")) / 2;
  face.Draw(picture, left, r.top + (r.bottom - r.top - face.LineHeight()) / 2, "OK", kPopupText);
}

}  // namespace

PopupPicture DrawMessageBoxPicture(const char* captionUtf8, const char* textUtf8, UINT type) {
  const BoxLayout layout = LayOut(captionUtf8, textUtf8, type);
  PopupPicture picture = BlankPicture(layout.width, layout.height, kPopupFace);
  DrawEdge(picture, RECT{0, 0, layout.width, layout.height}, kPopupRaisedEdge);
  DrawCaption(picture, layout);
  if (MessageBoxHasIcon(type)) DrawMessageBoxIcon(picture, layout.icon.left, layout.icon.top, type);
  const TextFace& face = PopupFace();
  for (std::size_t i = 0; i < layout.lines.size(); ++i) {
    face.Draw(picture, layout.textLeft, layout.textTop + static_cast<int>(i) * face.LineHeight(), layout.lines[i], kPopupText);
  }
  DrawOkButton(picture, layout.button);
  return picture;
}

RECT MessageBoxOkButton(const char* captionUtf8, const char* textUtf8, UINT type) {
  return LayOut(captionUtf8, textUtf8, type).button;
}
