// Plain popup pictures: framed boxes with one band per line and no text yet.
#include "platform/user32/popup_drawing_private.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kMenuWidth = 160;
constexpr int kLineHeight = 18;
constexpr int kSeparatorHeight = 8;
constexpr int kBorder = 2;
constexpr std::uint32_t kFace = 0x00E0E0E0;
constexpr std::uint32_t kFrame = 0x00404040;
constexpr std::uint32_t kHighlight = 0x00306EC0;

// Both the drawing and the hit test measure lines with this, which keeps MenuLineAt in step with
// the picture.
int LineHeight(const MenuLine& line) { return line.separator ? kSeparatorHeight : kLineHeight; }

// Fills everything with the face colour, then recolours each pixel within kBorder of an edge. The
// size must not be negative, since it is cast to an unsigned pixel count.
PopupPicture Framed(int width, int height) {
  PopupPicture picture{std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, kFace), width, height};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (x < kBorder || y < kBorder || x >= width - kBorder || y >= height - kBorder) {
        picture.pixels[static_cast<std::size_t>(y) * width + x] = kFrame;
      }
    }
  }
  return picture;
}

void Fill(PopupPicture& picture, RECT r, std::uint32_t colour) {
  for (int y = std::max<int>(r.top, 0); y < std::min<int>(r.bottom, picture.height); ++y) {
    for (int x = std::max<int>(r.left, 0); x < std::min<int>(r.right, picture.width); ++x) {
      picture.pixels[static_cast<std::size_t>(y) * picture.width + x] = colour;
    }
  }
}

}  // namespace

PopupPicture DrawMenuPopup(const std::vector<MenuLine>& lines, int highlighted) {
  // Counts the top and bottom borders; an entry, a separator and an entry make 4 + 18 + 8 + 18 =
  // 48 rows.
  int height = 2 * kBorder;
  for (const MenuLine& line : lines) height += LineHeight(line);
  PopupPicture picture = Framed(kMenuWidth, height);
  int top = kBorder;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int lineHeight = LineHeight(lines[i]);
    // A one-pixel rule halfway down the band, inset 2 pixels from the border: a separator whose
    // top is 20 gets it on row 24. Testing for the separator first means one is never highlighted,
    // even if its index is passed.
    if (lines[i].separator) Fill(picture, RECT{kBorder + 2, top + lineHeight / 2, kMenuWidth - kBorder - 2, top + lineHeight / 2 + 1}, kFrame);
    else if (static_cast<int>(i) == highlighted) Fill(picture, RECT{kBorder, top, kMenuWidth - kBorder, top + lineHeight}, kHighlight);
    top += lineHeight;
  }
  return picture;
}

// Walks the bands from the top as DrawMenuPopup does. The index counts separators too: with an
// entry, a separator and an entry, y = 19 gives 0, y = 20 to 27 gives -1 and y = 28 gives 2.
int MenuLineAt(const std::vector<MenuLine>& lines, int x, int y) {
  if (x < kBorder || x >= kMenuWidth - kBorder) return -1;
  int top = kBorder;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int lineHeight = LineHeight(lines[i]);
    if (y >= top && y < top + lineHeight) return lines[i].separator ? -1 : static_cast<int>(i);
    top += lineHeight;
  }
  return -1;
}

PopupPicture DrawMessageBoxPicture(const char*, const char*, UINT type) {
  PopupPicture picture = Framed(240, 100);
  // Null strings will do here because MessageBoxOkButton reads none of its arguments.
  Fill(picture, MessageBoxOkButton(nullptr, nullptr, type), kFrame);
  return picture;
}

// 70 by 24 pixels, centred across the 240-pixel box with 85 on either side; a change to the box's
// width has to be matched here.
RECT MessageBoxOkButton(const char*, const char*, UINT) { return RECT{85, 64, 155, 88}; }
