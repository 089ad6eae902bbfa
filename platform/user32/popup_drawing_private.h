// Private to the window-system stand-in: the pictures of the popups the layer draws itself (the
// system menu, message boxes) and where their parts lie in them.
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
  std::string text;  // UTF-8, '&' before the mnemonic
  bool separator;
};

PopupPicture DrawMenuPopup(const std::vector<MenuLine>& lines, int highlighted);
// The line at (x, y) of the popup's picture; -1 for none or a separator.
int MenuLineAt(const std::vector<MenuLine>& lines, int x, int y);

PopupPicture DrawMessageBoxPicture(const char* captionUtf8, const char* textUtf8, UINT type);
// Where the OK button lies in the box's picture.
RECT MessageBoxOkButton(const char* captionUtf8, const char* textUtf8, UINT type);
