// The popup menu's picture, in the look of a classic light-grey Windows menu, and the questions
// about it that the menu's behaviour asks (which entry is under the mouse, which letter picks one).
// Drawing and hit testing share one layout.
#include <algorithm>
#include <cctype>

#include "platform/user32/popup_paint_private.h"

namespace {

constexpr std::uint32_t kHighlight = 0x0A246A;
constexpr std::uint32_t kHighlightText = 0xFFFFFF;
constexpr std::uint32_t kEtchDark = kPopupShadow;
constexpr std::uint32_t kEtchLight = kPopupLight;

constexpr int kBorder = 3;            // the raised edge and one pixel of face
constexpr int kEntryPadding = 5;      // an entry's height beyond the line's
constexpr int kSeparatorHeight = 9;   // the etched line sits in its middle
constexpr int kTextLeft = 18;         // room for a check mark, as Windows leaves it
constexpr int kTextRight = 18;        // room for a submenu arrow
constexpr int kAcceleratorGap = 20;   // between an entry's text and the part after its tab
constexpr int kMinimumWidth = 120;
constexpr int kMaxColumnWidth = 400;  // longer text is cut

struct MenuRow {
  Label text;
  Label accelerator;  // the part after a tab, right-aligned
  bool separator;
  RECT rect;  // the whole row inside the border
};

struct MenuLayout {
  int width;
  int height;
  int textWidth;  // the widest entry text
  std::vector<MenuRow> rows;
};

Label CutLabel(Label label, const TextFace& face) {
  label.shown.resize(FittingPrefixBytes(face, label.shown, kMaxColumnWidth));
  if (label.mnemonicEnd > label.shown.size()) label.mnemonicBegin = label.mnemonicEnd = std::string::npos;
  return label;
}

MenuRow RowOf(const MenuLine& line, const TextFace& face) {
  const std::string text = SanitizedUtf8(line.text.data(), line.text.size());
  const std::size_t tab = text.find('\t');
  MenuRow row{};
  row.separator = line.separator;
  row.text = CutLabel(ParseLabel(text.substr(0, tab)), face);
  row.accelerator = CutLabel(ParseLabel(tab == std::string::npos ? std::string() : text.substr(tab + 1)), face);
  return row;
}

MenuLayout LayOut(const std::vector<MenuLine>& lines) {
  const TextFace& face = PopupFace();
  const int entryHeight = face.LineHeight() + kEntryPadding;
  MenuLayout layout{0, kBorder, 0, {}};
  int acceleratorWidth = 0;
  for (const MenuLine& line : lines) {
    MenuRow row = RowOf(line, face);
    const int height = row.separator ? kSeparatorHeight : entryHeight;
    row.rect = RECT{kBorder, layout.height, 0, layout.height + height};
    layout.height += height;
    if (!row.separator) {
      layout.textWidth = std::max(layout.textWidth, face.Width(row.text.shown));
      acceleratorWidth = std::max(acceleratorWidth, face.Width(row.accelerator.shown));
    }
    layout.rows.push_back(std::move(row));
  }
  layout.height += kBorder;
  const int columns = layout.textWidth + (acceleratorWidth > 0 ? kAcceleratorGap + acceleratorWidth : 0);
  layout.width = std::max(kMinimumWidth, 2 * kBorder + kTextLeft + columns + kTextRight);
  for (MenuRow& row : layout.rows) row.rect.right = layout.width - kBorder;
  return layout;
}

void DrawRow(PopupPicture& picture, const MenuRow& row, bool highlighted) {
  if (row.separator) {
    const LONG middle = (row.rect.top + row.rect.bottom) / 2;
    FillRect(picture, RECT{row.rect.left + 1, middle - 1, row.rect.right - 1, middle}, kEtchDark);
    FillRect(picture, RECT{row.rect.left + 1, middle, row.rect.right - 1, middle + 1}, kEtchLight);
    return;
  }
  const TextFace& face = PopupFace();
  if (highlighted) FillRect(picture, row.rect, kHighlight);
  const std::uint32_t colour = highlighted ? kHighlightText : kPopupText;
  const int top = row.rect.top + (row.rect.bottom - row.rect.top - face.LineHeight()) / 2;
  DrawLabel(picture, row.rect.left + kTextLeft, top, row.text, colour);
  const int acceleratorLeft = row.rect.right - kTextRight - face.Width(row.accelerator.shown);
  DrawLabel(picture, acceleratorLeft, top, row.accelerator, colour);
}

}  // namespace

PopupPicture DrawMenuPopup(const std::vector<MenuLine>& lines, int highlighted) {
  const MenuLayout layout = LayOut(lines);
  PopupPicture picture = BlankPicture(layout.width, layout.height, kPopupFace);
  DrawEdge(picture, RECT{0, 0, layout.width, layout.height}, kPopupRaisedEdge);
  for (std::size_t i = 0; i < layout.rows.size(); ++i) {
    DrawRow(picture, layout.rows[i], static_cast<int>(i) == highlighted);
  }
  return picture;
}

int MenuLineAt(const std::vector<MenuLine>& lines, int x, int y) {
  const MenuLayout layout = LayOut(lines);
  for (std::size_t i = 0; i < layout.rows.size(); ++i) {
    const RECT& r = layout.rows[i].rect;
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
      return layout.rows[i].separator ? -1 : static_cast<int>(i);
    }
  }
  return -1;
}

char MenuLineMnemonic(const MenuLine& line) {
  if (line.separator) return 0;
  const std::string text = SanitizedUtf8(line.text.data(), line.text.size());
  const Label label = ParseLabel(text.substr(0, text.find('\t')));
  if (label.mnemonicBegin == std::string::npos || label.mnemonicEnd != label.mnemonicBegin + 1) return 0;
  const unsigned char letter = static_cast<unsigned char>(label.shown[label.mnemonicBegin]);
  return letter < 0x80 ? static_cast<char>(std::tolower(letter)) : 0;
}
