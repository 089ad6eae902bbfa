// The open system menu: a popup over the window's client area that takes the keyboard and the
// mouse while the modal loop runs, and posts the chosen entry as WM_SYSCOMMAND.
#include <algorithm>
#include <cctype>
#include <vector>

#include "platform/kernel32/text_encoding.h"
#include "platform/user32/modal_loop_private.h"
#include "platform/user32/popup_drawing_private.h"
#include "platform/user32/system_menu_private.h"
#include "platform/user32/window_private.h"

namespace {

// One open menu's state, held on TrackSystemMenu's stack and passed to the modal loop as its
// context: OnInput changes it through OnKey and OnMouse, and Finished reads it to end the loop.
// The entries are a copy, so the chosen id can still be read after messages have run.
// `highlighted` and `chosen` index both entries and lines, with -1 for none.
struct MenuSession {
  HWND window;
  std::vector<MenuEntry> entries;
  std::vector<MenuLine> lines;  // the entries as shown
  POINT at;                     // the popup's top-left, client coordinates
  int width = 0;
  int height = 0;
  int highlighted = -1;
  bool closed = false;
  int chosen = -1;
};

std::vector<MenuLine> LinesOf(const std::vector<MenuEntry>& entries) {
  std::vector<MenuLine> lines;
  for (const MenuEntry& entry : entries) {
    // Separators get a line too, so that line i stays entry i.
    lines.push_back(MenuLine{AnsiTextToUtf8(entry.text.data(), entry.text.size()), entry.separator});
  }
  return lines;
}

// The next entry that is no separator, `step` (±1) at a time, wrapping round; -1 when none.
int NextChoosable(const MenuSession& session, int from, int step) {
  const int count = static_cast<int>(session.entries.size());
  for (int i = 1; i <= count; ++i) {
    // The second modulo is for negative steps: with five entries, going up from 0 gives -1, then
    // 4. The last round comes back to `from`, so a lone choosable entry finds itself.
    const int index = ((from + step * i) % count + count) % count;
    if (!session.entries[static_cast<std::size_t>(index)].separator) return index;
  }
  return -1;
}

// The entry whose mnemonic letter is the key (a virtual-key code: 'A' to 'Z', '0' to '9'); -1
// when none.
int EntryWithMnemonic(const MenuSession& session, WPARAM key) {
  for (std::size_t i = 0; i < session.lines.size(); ++i) {
    const char mnemonic = MenuLineMnemonic(session.lines[i]);
    // MenuLineMnemonic gives a lower-case letter, or 0 for none, while key codes are upper case:
    // 'x' must become 'X' to match.
    if (mnemonic != 0 && static_cast<WPARAM>(std::toupper(static_cast<unsigned char>(mnemonic))) == key) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

void Show(MenuSession& session) {
  PopupPicture picture = DrawMenuPopup(session.lines, session.highlighted);
  // The size is kept for InsidePopup.
  session.width = picture.width;
  session.height = picture.height;
  SetWindowOverlay(session.window, std::move(picture.pixels), picture.width, picture.height, session.at);
}

void Highlight(MenuSession& session, int index) {
  // Mouse moves within one entry would otherwise redraw the popup each time.
  if (index == session.highlighted) return;
  session.highlighted = index;
  Show(session);
}

// Only records the choice; TrackSystemMenu posts it once the loop has ended.
void Choose(MenuSession& session, int index) {
  session.chosen = index;
  session.closed = true;
}

void OnKey(MenuSession& session, WPARAM key) {
  if (key == VK_ESCAPE || key == VK_F10 || key == VK_MENU) {
    // `chosen` stays -1, so closing this way posts no command.
    session.closed = true;
  } else if (key == VK_UP || key == VK_DOWN) {
    const int step = key == VK_UP ? -1 : 1;
    Highlight(session, NextChoosable(session, session.highlighted < 0 ? -1 : session.highlighted, step));
  } else if (key == VK_RETURN) {
    if (session.highlighted >= 0) Choose(session, session.highlighted);
  } else {
    const int index = EntryWithMnemonic(session, key);
    if (index >= 0) Choose(session, index);
  }
}

bool InsidePopup(const MenuSession& session, int x, int y) {
  return x >= session.at.x && x < session.at.x + session.width && y >= session.at.y &&
         y < session.at.y + session.height;
}

void OnMouse(MenuSession& session, const MSG& message) {
  // Positions are signed 16-bit values: one pixel left of the client area arrives as 65535 and
  // must become -1.
  const int x = static_cast<std::int16_t>(LOWORD(static_cast<std::uintptr_t>(message.lParam)));
  const int y = static_cast<std::int16_t>(HIWORD(static_cast<std::uintptr_t>(message.lParam)));
  const int line = message.hwnd == session.window ? MenuLineAt(session.lines, x - session.at.x, y - session.at.y) : -1;
  // Asked apart from `line`, which is also -1 on separators and the border; a press there must not
  // close the menu.
  const bool inside = message.hwnd == session.window && InsidePopup(session, x, y);
  switch (message.message) {
    case WM_MOUSEMOVE:
      if (line >= 0) Highlight(session, line);
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
      if (!inside) session.closed = true;
      break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
      if (line >= 0) Choose(session, line);
      break;
    default:
      break;
  }
}

void OnInput(const MSG& message, void* context) {
  auto& session = *static_cast<MenuSession*>(context);
  // Alt and F10 arrive as system keys, so both kinds of key message count.
  if (message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN) OnKey(session, message.wParam);
  else if (message.message >= WM_MOUSEMOVE && message.message <= WM_RBUTTONUP) OnMouse(session, message);
  else if (message.message == WM_SYSCOMMAND) session.closed = true;  // the close button
}

bool Finished(void* context) {
  const auto& session = *static_cast<const MenuSession*>(context);
  // A window destroyed while its menu is open also ends the loop.
  return session.closed || FindWindowRecord(session.window) == nullptr;
}

// Keeps the popup inside the client area where it fits.
POINT PlaceInside(const WindowRecord& record, POINT at, int width, int height) {
  // The outer max wins when the popup is too big: 120 wide in a client area of 100 gives -20, then
  // 0, keeping the left edge in view.
  return POINT{std::max(0, std::min<int>(at.x, record.pictureWidth - width)),
               std::max(0, std::min<int>(at.y, record.pictureHeight - height))};
}

}  // namespace

void TrackSystemMenu(HWND window, POINT at) {
  const HMENU menu = GetSystemMenu(window, FALSE);
  if (menu == nullptr || menu->entries.empty()) return;
  MenuSession session{window, menu->entries, LinesOf(menu->entries), at};
  SendMessageA(window, WM_ENTERMENULOOP, FALSE, 0);
  // Looked up only after the send, since the window's procedure may destroy the window while
  // handling it.
  const WindowRecord* record = FindWindowRecord(window);
  if (record == nullptr) return;
  session.highlighted = NextChoosable(session, -1, 1);
  // Drawn once just for its size, which the position depends on.
  const PopupPicture measured = DrawMenuPopup(session.lines, session.highlighted);
  session.at = PlaceInside(*record, at, measured.width, measured.height);
  Show(session);
  RunModalLoop(Finished, &session, -1, OnInput, &session, false);
  if (FindWindowRecord(window) == nullptr) return;
  ClearWindowOverlay(window);
  SendMessageA(window, WM_EXITMENULOOP, FALSE, 0);
  // Posted after the overlay is gone and WM_EXITMENULOOP is sent, so the command is handled with
  // the menu closed.
  if (session.chosen >= 0) {
    PostMessageA(window, WM_SYSCOMMAND, session.entries[static_cast<std::size_t>(session.chosen)].id, 0);
  }
}
