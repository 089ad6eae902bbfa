// SDL2's events becoming input for our windows: keys by Win32 virtual-key code, mouse positions
// in client coordinates (the enlarged picture mapped back), and the window manager's events.
#include <iterator>

#include "platform/user32/sdl_backend_private.h"

namespace {

// Drains SDL's event queue and turns what it understands into UserInput for the window concerned.
// SdlPumpInput takes one event at a time: Reshow answers requests to repaint, then SdlEventToInput
// finds the window by its SDL id and hands the details to KeyInput, ButtonInput or WindowInput. An
// event is injected only when it translates and its window is known. Mouse positions are divided
// by SdlScale(), undoing the enlargement of the views.
struct KeyName {
  SDL_Keycode key;
  WPARAM virtualKey;
};

constexpr KeyName kNamedKeys[] = {
    {SDLK_BACKSPACE, VK_BACK},  {SDLK_TAB, VK_TAB},       {SDLK_RETURN, VK_RETURN}, {SDLK_KP_ENTER, VK_RETURN},
    {SDLK_ESCAPE, VK_ESCAPE},   {SDLK_SPACE, VK_SPACE},   {SDLK_PAGEUP, VK_PRIOR},  {SDLK_PAGEDOWN, VK_NEXT},
    {SDLK_END, VK_END},         {SDLK_HOME, VK_HOME},     {SDLK_LEFT, VK_LEFT},     {SDLK_UP, VK_UP},
    {SDLK_RIGHT, VK_RIGHT},     {SDLK_DOWN, VK_DOWN},     {SDLK_INSERT, VK_INSERT}, {SDLK_DELETE, VK_DELETE},
    {SDLK_LSHIFT, VK_SHIFT},    {SDLK_RSHIFT, VK_SHIFT},  {SDLK_LCTRL, VK_CONTROL}, {SDLK_RCTRL, VK_CONTROL},
    {SDLK_LALT, VK_MENU},       {SDLK_RALT, VK_MENU},
};

constexpr SDL_Keycode kFunctionKeys[] = {SDLK_F1, SDLK_F2, SDLK_F3, SDLK_F4,  SDLK_F5,  SDLK_F6,
                                         SDLK_F7, SDLK_F8, SDLK_F9, SDLK_F10, SDLK_F11, SDLK_F12};

bool KeyInput(const SDL_KeyboardEvent& key, UserInput* input) {
  // Keys without a virtual-key code are dropped here, before `input` is touched.
  const WPARAM virtualKey = VirtualKeyOf(key.keysym.sym);
  if (virtualKey == 0) return false;
  input->kind = key.type == SDL_KEYDOWN ? UserInputKind::kKeyDown : UserInputKind::kKeyUp;
  input->key = virtualKey;
  input->repeat = key.repeat != 0;
  // Taken from the modifier state SDL recorded with the event, so it tells whether Alt was held
  // along with this key.
  input->alt = (key.keysym.mod & KMOD_ALT) != 0;
  return true;
}

bool ButtonInput(const SDL_MouseButtonEvent& button, UserInput* input) {
  if (button.button != SDL_BUTTON_LEFT && button.button != SDL_BUTTON_RIGHT) return false;
  input->kind = button.type == SDL_MOUSEBUTTONDOWN ? UserInputKind::kButtonDown : UserInputKind::kButtonUp;
  input->button = button.button == SDL_BUTTON_LEFT ? UserMouseButton::kLeft : UserMouseButton::kRight;
  input->clicks = button.clicks;
  // Whole division maps each enlarged block back to one picture pixel: at factor 3, window
  // positions 99 to 101 all give 33.
  input->x = button.x / SdlScale();
  input->y = button.y / SdlScale();
  return true;
}

bool WindowInput(const SDL_WindowEvent& event, UserInput* input) {
  switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
      input->kind = UserInputKind::kCloseButton;
      return true;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      input->kind = UserInputKind::kFocusGained;
      return true;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      input->kind = UserInputKind::kFocusLost;
      return true;
    case SDL_WINDOWEVENT_MINIMIZED:
      input->kind = UserInputKind::kMinimized;
      return true;
    case SDL_WINDOWEVENT_RESTORED:
      input->kind = UserInputKind::kRestored;
      return true;
    default:
      // Other window events are no input; the exposed event also ends here, since Reshow has
      // already dealt with it.
      return false;
  }
}

// The window manager asks for the picture again (after it was covered or mapped).
void Reshow(const SDL_Event& event) {
  if (event.type != SDL_WINDOWEVENT || event.window.event != SDL_WINDOWEVENT_EXPOSED) return;
  WindowRecord* record = FindWindowRecord(SdlWindowOf(event.window.windowID));
  // The record is null when the id belongs to none of our views.
  if (record != nullptr) RefreshWindow(*record);
}

}  // namespace

// SDL's codes for letters are lower-case ASCII, so SDLK_d becomes 'D'. Letters, digits and
// function keys are computed; the rest come from kNamedKeys, where left and right Shift, Ctrl and
// Alt share one code.
WPARAM VirtualKeyOf(SDL_Keycode key) {
  if (key >= SDLK_a && key <= SDLK_z) return static_cast<WPARAM>('A' + (key - SDLK_a));
  if (key >= SDLK_0 && key <= SDLK_9) return static_cast<WPARAM>('0' + (key - SDLK_0));
  for (std::size_t i = 0; i < std::size(kFunctionKeys); ++i) {
    // The table's order carries the meaning: SDLK_F10 sits at index 9 and gives 0x70 + 9 = 0x79,
    // which is VK_F10.
    if (kFunctionKeys[i] == key) return VK_F1 + i;
  }
  for (const KeyName& named : kNamedKeys) {
    if (named.key == key) return named.virtualKey;
  }
  return 0;
}

// `input` is meaningful only when this returns true. Even then `window` can be null, for an SDL
// window that belongs to no record, so the caller must test both.
bool SdlEventToInput(const SDL_Event& event, HWND* window, UserInput* input) {
  *input = UserInput{UserInputKind::kKeyDown};
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      *window = SdlWindowOf(event.key.windowID);
      return KeyInput(event.key, input);
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      *window = SdlWindowOf(event.button.windowID);
      return ButtonInput(event.button, input);
    case SDL_MOUSEMOTION:
      *window = SdlWindowOf(event.motion.windowID);
      *input = UserInput{UserInputKind::kMouseMove};
      input->x = event.motion.x / SdlScale();
      input->y = event.motion.y / SdlScale();
      return true;
    case SDL_WINDOWEVENT:
      *window = SdlWindowOf(event.window.windowID);
      return WindowInput(event.window, input);
    default:
      return false;
  }
}

void SdlPumpInput() {
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    // Repainting works on the record directly and bypasses UserInjectInput, so it comes before the
    // translation, which rejects exposed events.
    Reshow(event);
    HWND window = nullptr;
    UserInput input{UserInputKind::kKeyDown};
    // The id is looked up afresh for each event, so one still queued for a window whose record has
    // gone finds null and is dropped.
    if (SdlEventToInput(event, &window, &input) && window != nullptr) UserInjectInput(window, input);
  }
}
