// Input becoming messages: keys by virtual-key code, buttons and double clicks, the close
// button, focus and minimising; and SDL's events read as that input.
#include <gtest/gtest.h>

#include "platform/user32/sdl_backend_private.h"
#include "platform/user32/user32_control.h"
#include "tests/user32/logged_window.h"

namespace {

using Input = LoggedWindows;

// Builds a key press only; the flags become bits of the message's lParam or change which message
// is sent.
UserInput Key(WPARAM key, bool repeat = false, bool alt = false) {
  UserInput input{UserInputKind::kKeyDown};
  input.key = key;
  input.repeat = repeat;
  input.alt = alt;
  return input;
}

// The click count is the press's place in a quick series: 1 for a single press, 2 for the second
// of a double click.
UserInput Button(UserInputKind kind, UserMouseButton button, int clicks, int x, int y) {
  UserInput input{kind};
  input.button = button;
  input.clicks = clicks;
  input.x = x;
  input.y = y;
  return input;
}

TEST_F(Input, KeysAndButtonsArePostedAsTheirMessages) {
  // In a key message's lParam the low word is the repeat count, here always 1, bit 30 says the key
  // was already down and bit 29 that Alt is held.
  const LPARAM wasDown = LPARAM{1} << 30;
  const LPARAM alt = LPARAM{1} << 29;
  // The flag picks the window class, since double clicks depend on its style: the same second
  // press gives WM_LBUTTONDBLCLK with CS_DBLCLKS and WM_LBUTTONDOWN without. F10 is a system key
  // even without Alt, so its bit 29 stays clear. MAKELPARAM(7, 9) puts x in the low word and y in
  // the high one.
  const struct {
    const char* name;
    UserInput input;
    bool doubleClickClass;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  } cases[] = {
      {"Enter", Key(VK_RETURN), true, WM_KEYDOWN, VK_RETURN, 1},
      {"Space held: a repeat", Key(VK_SPACE, true), true, WM_KEYDOWN, VK_SPACE, 1 | wasDown},
      {"Alt+Space", Key(VK_SPACE, false, true), true, WM_SYSKEYDOWN, VK_SPACE, 1 | alt},
      {"F10 is a system key", Key(VK_F10), true, WM_SYSKEYDOWN, VK_F10, 1},
      {"left press", Button(UserInputKind::kButtonDown, UserMouseButton::kLeft, 1, 7, 9), true, WM_LBUTTONDOWN,
       MK_LBUTTON, MAKELPARAM(7, 9)},
      {"second press of a double click", Button(UserInputKind::kButtonDown, UserMouseButton::kLeft, 2, 7, 9), true,
       WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(7, 9)},
      {"a third press is a press again", Button(UserInputKind::kButtonDown, UserMouseButton::kLeft, 3, 7, 9), true,
       WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(7, 9)},
      {"double click without CS_DBLCLKS", Button(UserInputKind::kButtonDown, UserMouseButton::kLeft, 2, 7, 9), false,
       WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(7, 9)},
      {"right press", Button(UserInputKind::kButtonDown, UserMouseButton::kRight, 1, 1, 2), true, WM_RBUTTONDOWN,
       MK_RBUTTON, MAKELPARAM(1, 2)},
      {"the close button", UserInput{UserInputKind::kCloseButton}, true, WM_SYSCOMMAND, SC_CLOSE, 0},
  };
  const HWND dbl = Make("dbl");
  const HWND plain = Make("plain", WS_POPUP, kLoggedPlainClass);
  for (const auto& c : cases) {
    const HWND w = c.doubleClickClass ? dbl : plain;
    UserInjectInput(w, c.input);
    MSG m{};
    // The null window accepts a message for any window, so the check of m.hwnd below really tests
    // where the input went. Nothing is dispatched; the message is read straight from the queue.
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) << c.name;
    EXPECT_EQ(m.hwnd, w) << c.name;
    EXPECT_EQ(m.message, c.message) << c.name;
    EXPECT_EQ(m.wParam, c.wParam) << c.name;
    EXPECT_EQ(m.lParam, c.lParam) << c.name;
    DrainQueue();
    // Buttons are released between cases, so each starts with none held.
    UserInput up = c.input;
    // In Win32 a mouse message's wParam names all the buttons held, so a left button still down
    // would add MK_LBUTTON to the right press. The copy keeps the button and position and changes
    // only the kind.
    up.kind = UserInputKind::kButtonUp;
    if (c.input.kind == UserInputKind::kButtonDown) UserInjectInput(w, up);
    // The release posts a message of its own, which the next case would otherwise read first.
    DrainQueue();
  }
}

TEST_F(Input, FocusAndMinimisingAreSentAtOnce) {
  const HWND w = Make();
  // Creating the window has already logged messages, and the expected list starts after them.
  g_seen.clear();
  UserInjectInput(w, UserInput{UserInputKind::kFocusGained});
  UserInjectInput(w, UserInput{UserInputKind::kMinimized});
  UserInjectInput(w, UserInput{UserInputKind::kMinimized});
  UserInjectInput(w, UserInput{UserInputKind::kRestored});
  UserInjectInput(w, UserInput{UserInputKind::kFocusLost});
  // Gaining focus gives the first two messages, minimising and restoring one WM_SIZE each, and
  // losing focus the last two. The ASSERT also guards the indexes used below.
  ASSERT_EQ(MessagesSeen(), (std::vector<UINT>{WM_ACTIVATE, WM_SETFOCUS, WM_SIZE, WM_SIZE, WM_ACTIVATE, WM_KILLFOCUS}))
      << "a second report of the same state changes nothing";
  EXPECT_EQ(g_seen[0].wParam, WA_ACTIVE);
  EXPECT_EQ(g_seen[2].wParam, SIZE_MINIMIZED);
  EXPECT_EQ(g_seen[3].wParam, SIZE_RESTORED);
  EXPECT_EQ(g_seen[4].wParam, WA_INACTIVE);
  MSG m;
  // The messages went straight to the window procedure, so the queue must be empty.
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST(SdlInput, KeysHaveTheirVirtualKeyCodes) {
  // SDL names letters by their lower-case character, while virtual-key codes use the upper-case
  // one, so 'a' becomes 'A'. The keypad's Enter shares VK_RETURN with the main key, and 0 stands
  // for a key that has no mapping here.
  const struct {
    SDL_Keycode key;
    WPARAM virtualKey;
  } cases[] = {
      {SDLK_RETURN, VK_RETURN}, {SDLK_ESCAPE, VK_ESCAPE}, {SDLK_SPACE, VK_SPACE}, {SDLK_a, 'A'},
      {SDLK_z, 'Z'},           {SDLK_0, '0'},           {SDLK_9, '9'},         {SDLK_LEFT, VK_LEFT},
      {SDLK_DOWN, VK_DOWN},    {SDLK_F1, VK_F1},        {SDLK_F10, VK_F10},    {SDLK_F12, VK_F12},
      {SDLK_KP_ENTER, VK_RETURN}, {SDLK_LALT, VK_MENU}, {SDLK_CAPSLOCK, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(VirtualKeyOf(c.key), c.virtualKey) << SDL_GetKeyName(c.key);
}

TEST(SdlInput, EventsBecomeInput) {
  // SDL_Event is a union whose members all begin with the type; the rest starts zeroed, so just
  // the fields under test are set.
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.type = SDL_KEYDOWN;
  key.key.repeat = 1;
  key.key.keysym.sym = SDLK_SPACE;
  key.key.keysym.mod = KMOD_LALT;
  HWND window = nullptr;
  // Starting from the opposite kind shows that the call really writes kKeyDown.
  UserInput input{UserInputKind::kKeyUp};
  ASSERT_TRUE(SdlEventToInput(key, &window, &input));
  EXPECT_EQ(input.kind, UserInputKind::kKeyDown);
  EXPECT_EQ(input.key, VK_SPACE);
  EXPECT_TRUE(input.repeat);
  EXPECT_TRUE(input.alt);

  SDL_Event click{};
  click.type = SDL_MOUSEBUTTONDOWN;
  click.button.type = SDL_MOUSEBUTTONDOWN;
  click.button.button = SDL_BUTTON_LEFT;
  click.button.clicks = 2;
  click.button.x = 40;
  click.button.y = 30;
  ASSERT_TRUE(SdlEventToInput(click, &window, &input));
  EXPECT_EQ(input.kind, UserInputKind::kButtonDown);
  EXPECT_EQ(input.clicks, 2);
  // At a scale of 2, for example, x = 40 in the window is 20 in the client area.
  EXPECT_EQ(input.x, 40 / SdlScale()) << "window pixels map back to client pixels";

  click.button.button = SDL_BUTTON_MIDDLE;
  EXPECT_FALSE(SdlEventToInput(click, &window, &input)) << "the middle button means nothing here";
  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  // The return value says whether the event means anything as input; here the window event's own
  // code, not its type, marks it as the close button.
  ASSERT_TRUE(SdlEventToInput(close, &window, &input));
  EXPECT_EQ(input.kind, UserInputKind::kCloseButton);
}

}  // namespace
