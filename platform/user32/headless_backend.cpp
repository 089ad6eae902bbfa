// The headless backend: windows are records only, on a screen of a fixed size; input comes only
// through UserInjectInput.
#include "platform/user32/backend_private.h"
#include "platform/user32/user32_control.h"

namespace {

bool CreateView(HWND, WindowRecord&) { return true; }
void DestroyView(WindowRecord&) {}
void PlaceView(WindowRecord&) {}
void ShowPicture(WindowRecord&, const std::uint32_t*) {}
void SetTitle(WindowRecord&, const char*) {}
void SetIcon(WindowRecord&, const std::uint32_t*) {}
void Minimize(WindowRecord&, bool) {}
void PumpInput() {}
int NoInputFd() { return -1; }
ScreenSize Size() { return ScreenSize{kHeadlessScreenWidth, kHeadlessScreenHeight}; }

}  // namespace

const WindowBackend kHeadlessWindowBackend{true,     -1,      CreateView, DestroyView, PlaceView, ShowPicture, SetTitle,
                                           SetIcon,  Minimize, PumpInput,  NoInputFd,   Size};
