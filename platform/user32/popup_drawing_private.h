// Private to the window-system stand-in: the pictures of the popups the layer draws itself (the
// system menu, message boxes) and the questions the menu's behaviour asks about them. Pure
// functions of their arguments; they work headless (no SDL video), on the thread that runs the
// windows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/windows_types.h"

struct PopupPicture {
  std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, row by row
  int width;
  int height;
};

struct MenuLine {
  std::string text;  // UTF-8; '&' marks the next letter as the mnemonic, "&&" shows one '&'
  bool separator;
};

// The popup with `lines` from top to bottom; `highlighted` is the index of the highlighted entry,
// -1 for none.
PopupPicture DrawMenuPopup(const std::vector<MenuLine>& lines, int highlighted);
// The entry under (x, y) of DrawMenuPopup's picture of `lines`; -1 over a separator, the border or
// outside.
int MenuLineAt(const std::vector<MenuLine>& lines, int x, int y);
// The mnemonic letter of a line, lower-cased, 0 when it has none.
char MenuLineMnemonic(const MenuLine& line);

// A message box: caption bar, the icon that `type`'s MB_ICON* bits ask for, the text (lines break
// at '\n' and are wrapped when long) and an OK button.
PopupPicture DrawMessageBoxPicture(const char* captionUtf8, const char* textUtf8, UINT type);
// Where DrawMessageBoxPicture puts the OK button in that picture.
RECT MessageBoxOkButton(const char* captionUtf8, const char* textUtf8, UINT type);

// Test hook: true makes the text of later pictures use the built-in bitmap font, as when no
// font file can be opened.
void PopupTextForceFallbackFont(bool force);
