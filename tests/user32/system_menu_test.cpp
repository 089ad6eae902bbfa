// The system menu: its entries after InsertMenuItemA, and choosing from it by keys and mouse,
// with the menu-loop messages around it and posted messages dispatched while it is open.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/user32/popup_drawing_private.h"
#include "platform/user32/user32_control.h"
#include "platform/user32/window_private.h"
#include "tests/support/plain_window_class.h"
#include "tests/user32/logged_window.h"

namespace {

// Load stands before About in the menu but has the higher id, so a mix-up of position and id would
// show.
constexpr UINT kLoad = 257;
constexpr UINT kAbout = 256;

// The tests queue input and posts on a logged window, let DispatchQueued run them, and then read
// g_seen, mostly through MenuTrace. The log is shared by all windows, so it has to be cleared
// after a window is made and before its input.
class SystemMenu : public LoggedWindows {
 protected:
  // A window whose menu has the program's entries appended: separator, Load, separator, About.
  HWND MakeWithEntries() {
    // The window's own menu takes positions 0 to 2, so the separators land on 3 and 5, Load on 4
    // and About on 6. The tests below use these positions.
    const HWND w = Make();
    HMENU menu = GetSystemMenu(w, FALSE);
    Append(menu, nullptr, 0);
    Append(menu, "&Load", kLoad);
    Append(menu, nullptr, 0);
    Append(menu, "&About...", kAbout);
    return w;
  }

  static BOOL Append(HMENU menu, const char* text, UINT id) {
    MENUITEMINFOA item{};
    item.cbSize = sizeof item;
    item.fMask = MIIM_TYPE | MIIM_ID;
    // A null text selects a separator, which then has length 0 and, in the calls above, id 0.
    item.fType = text != nullptr ? MFT_STRING : MFT_SEPARATOR;
    item.wID = id;
    item.dwTypeData = const_cast<char*>(text);
    item.cch = text != nullptr ? static_cast<UINT>(std::strlen(text)) : 0;
    // TRUE makes the second argument a position, and 0xFFFF lies far behind the last entry, so the
    // item is appended.
    return InsertMenuItemA(menu, 0xFFFF, TRUE, &item);
  }

  static std::vector<std::string> Texts(HMENU menu) {
    std::vector<std::string> texts;
    for (const MenuEntry& entry : menu->entries) texts.push_back(entry.separator ? "-" : entry.text);
    return texts;
  }

  // The menu-loop messages, the commands and the test's own messages, in the order seen.
  static std::vector<std::pair<UINT, WPARAM>> MenuTrace() {
    std::vector<std::pair<UINT, WPARAM>> trace;
    for (const Seen& s : g_seen) {
      // The SC_KEYMENU command belongs to opening by keyboard. Leaving it out lets the keyboard
      // and right-click cases share one expected list.
      const bool opening = s.message == WM_SYSCOMMAND && s.wParam == SC_KEYMENU;
      if ((s.message == WM_ENTERMENULOOP || s.message == WM_EXITMENULOOP || s.message == WM_SYSCOMMAND ||
           s.message >= WM_USER) && !opening) {
        // Only a command's wParam is kept, since it tells which entry was chosen; for other
        // messages 0 stands in.
        trace.emplace_back(s.message, s.message == WM_SYSCOMMAND ? s.wParam : 0);
      }
    }
    return trace;
  }
};

TEST_F(SystemMenu, OwnEntriesComeFirstThenTheInsertedOnes) {
  const HWND w = MakeWithEntries();
  HMENU menu = GetSystemMenu(w, FALSE);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(GetSystemMenu(w, FALSE), menu) << "the same menu each time";
  EXPECT_EQ(GetSystemMenu(w, TRUE), nullptr) << "no revert";
  EXPECT_EQ(Texts(menu), (std::vector<std::string>{"&Minimize", "-", "&Close", "-", "&Load", "-", "&About..."}));
  EXPECT_EQ(menu->entries[4].id, kLoad);
  EXPECT_EQ(menu->entries[0].id, SC_MINIMIZE);

  MENUITEMINFOA item{};
  item.cbSize = sizeof item;
  item.fMask = MIIM_STRING | MIIM_ID;
  item.wID = 300;
  char text[] = "&First entry, cut";
  item.dwTypeData = text;
  // Only the first six characters count, so "&First entry, cut" goes in as "&First".
  item.cch = 6;
  ASSERT_TRUE(InsertMenuItemA(menu, 0, TRUE, &item));
  item.cch = 0;  // up to the zero
  item.wID = 301;
  // FALSE makes the second argument a command id. Close is at position 3 after the first
  // insertion, so the new entry takes 3 and Close moves to 4.
  ASSERT_TRUE(InsertMenuItemA(menu, static_cast<UINT>(SC_CLOSE), FALSE, &item)) << "before the Close command";
  EXPECT_EQ(Texts(menu), (std::vector<std::string>{"&First", "&Minimize", "-", "&First entry, cut", "&Close", "-",
                                                   "&Load", "-", "&About..."}));
  // A wrong structure size is refused before the item is used; the size is put right again so that
  // the next call can fail only for its null item.
  item.cbSize = 0;
  EXPECT_FALSE(InsertMenuItemA(menu, 0, TRUE, &item));
  item.cbSize = sizeof item;
  EXPECT_FALSE(InsertMenuItemA(menu, 0, TRUE, nullptr));
  DestroyWindow(w);
  // The same item was accepted earlier, so only the menu can be the reason for the refusal.
  EXPECT_FALSE(InsertMenuItemA(menu, 0, TRUE, &item)) << "the menu went with its window";
}

// The key is a virtual key code, so the mnemonic of "&Load" is passed as capital 'L'.
UserInput Key(WPARAM key, bool alt = false) {
  UserInput input{UserInputKind::kKeyDown};
  input.key = key;
  input.alt = alt;
  return input;
}

UserInput Mouse(UserInputKind kind, UserMouseButton button, int x, int y) {
  UserInput input{kind};
  input.button = button;
  input.x = x;
  input.y = y;
  return input;
}

// Where the entry `index` of the window's menu lies on the popup's picture (a point inside it).
POINT LineCentre(HWND w, int index) {
  std::vector<MenuLine> lines;
  for (const MenuEntry& entry : GetSystemMenu(w, FALSE)->entries) {
    lines.push_back(MenuLine{entry.text, entry.separator});
  }
  const PopupPicture picture = DrawMenuPopup(lines, -1);
  // Goes down the middle of the popup until the hit test answers with the wanted entry, and takes
  // the row below that first one to be off the edge. The same lines are used for drawing and for
  // hit testing, so both agree on the layout.
  for (int y = 0; y < picture.height; ++y) {
    if (MenuLineAt(lines, picture.width / 2, y) == index) return POINT{picture.width / 2, y + 1};
  }
  return POINT{-1, -1};
}

TEST_F(SystemMenu, KeysAndMouseChooseAndTheChoiceComesAfterTheMenuLoop) {
  // The popup's layout depends only on the entries, so a point measured on this window also fits
  // the windows made for each case.
  const HWND probe = MakeWithEntries();
  const POINT about = LineCentre(probe, 6);
  ASSERT_GE(about.y, 0) << "the About line has a place on the popup";
  // F10 starts on entry 0, as the plain Enter case shows. Down skips separators, so two steps go
  // 0, 2, 4 and reach Load; Up from 0 wraps to 6, About. A right click needs button down and up to
  // open the menu, hence an opening of 2.
  const struct {
    const char* name;
    std::vector<UserInput> input;  // the first `opening` of them open the menu
    std::size_t opening;
    WPARAM chosen;  // 0: nothing chosen
  } cases[] = {
      {"Alt+Space, the mnemonic", {Key(VK_SPACE, true), Key('L')}, 1, kLoad},
      {"F10, down twice, Enter", {Key(VK_F10), Key(VK_DOWN), Key(VK_DOWN), Key(VK_RETURN)}, 1, kLoad},
      {"F10, up wraps to the last entry", {Key(VK_F10), Key(VK_UP), Key(VK_RETURN)}, 1, kAbout},
      {"F10, Enter on the first entry", {Key(VK_F10), Key(VK_RETURN)}, 1, SC_MINIMIZE},
      {"F10, Escape", {Key(VK_F10), Key(VK_ESCAPE)}, 1, 0},
      {"right click, then a click on About",
       {Mouse(UserInputKind::kButtonDown, UserMouseButton::kRight, 0, 0),
        Mouse(UserInputKind::kButtonUp, UserMouseButton::kRight, 0, 0),
        Mouse(UserInputKind::kButtonDown, UserMouseButton::kLeft, about.x, about.y),
        Mouse(UserInputKind::kButtonUp, UserMouseButton::kLeft, about.x, about.y)},
       2, kAbout},
      {"right click, then a click outside",
       {Mouse(UserInputKind::kButtonDown, UserMouseButton::kRight, 0, 0),
        Mouse(UserInputKind::kButtonUp, UserMouseButton::kRight, 0, 0),
        Mouse(UserInputKind::kButtonDown, UserMouseButton::kLeft, 455, 295)},
       2, 0},
  };
  for (const auto& c : cases) {
    const HWND w = MakeWithEntries();
    // Drops the messages of creating the window and those of the case before.
    g_seen.clear();
    // This only queues the input. The menu opens inside DispatchQueued, which then finds the posts
    // and the remaining input already waiting.
    for (std::size_t i = 0; i < c.opening; ++i) UserInjectInput(w, c.input[i]);
    // Posted while the menu will be open: dispatched by the menu's loop, in order.
    PostMessageA(w, WM_USER + 1, 0, 0);
    PostMessageA(w, WM_USER + 2, 0, 0);
    for (std::size_t i = c.opening; i < c.input.size(); ++i) UserInjectInput(w, c.input[i]);
    DispatchQueued();
    std::vector<std::pair<UINT, WPARAM>> expected{
        {WM_ENTERMENULOOP, 0}, {WM_USER + 1, 0}, {WM_USER + 2, 0}, {WM_EXITMENULOOP, 0}};
    // The command follows WM_EXITMENULOOP, so a program handles its choice with the menu already
    // closed. A cancelled menu sends none.
    if (c.chosen != 0) expected.emplace_back(WM_SYSCOMMAND, c.chosen);
    EXPECT_EQ(MenuTrace(), expected) << c.name;
    // Undoes the case that chose Minimize; for the others the window is in its normal state
    // anyway.
    SendMessageA(w, WM_SYSCOMMAND, SC_RESTORE, 0);
  }
}

TEST_F(SystemMenu, InputWhileOpenGoesToTheMenuOnly) {
  const HWND w = MakeWithEntries();
  g_seen.clear();
  UserInjectInput(w, Key(VK_F10));
  UserInjectInput(w, Key('Q'));  // no entry has this mnemonic
  UserInjectInput(w, Key(VK_ESCAPE));
  UserInjectInput(w, Key(VK_RETURN));  // after the menu closed: the window's again
  DispatchQueued();
  std::vector<UINT> keys;
  for (const Seen& s : g_seen) {
    if (s.message == WM_KEYDOWN) keys.push_back(static_cast<UINT>(s.wParam));
  }
  // 'Q' and Escape were taken by the menu, and F10 does not arrive as WM_KEYDOWN, so only the
  // Enter after closing is left.
  EXPECT_EQ(keys, std::vector<UINT>{VK_RETURN});
}

// Destroys the window from inside its own procedure, which leaves the code that dispatched the
// message with a handle that is no longer valid.
LRESULT DestroyOnUser(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER) DestroyWindow(window);
  return DefWindowProcA(window, message, wParam, lParam);
}

TEST_F(SystemMenu, AWindowDestroyedWhileItsMenuIsOpenEndsTheMenu) {
  RegisterPlainWindowClass("SystemMenu_Destroyed", DestroyOnUser);
  const HWND w = CreateWindowExA(0, "SystemMenu_Destroyed", "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                                 nullptr);
  UserInjectInput(w, Key(VK_F10));
  // F10 is queued first, so this message is dispatched by the menu's loop. No Escape follows:
  // DispatchQueued can return only if the loop notices that its window is gone.
  PostMessageA(w, WM_USER, 0, 0);
  DispatchQueued();
  EXPECT_FALSE(IsWindow(w));
}

}  // namespace
