// Another process for the window registry's tests, using only the public window system:
//   registry_peer post CLASS FIRST COUNT   finds the window of that class (EnumWindows and
//       GetClassNameA, checked against FindWindowA) and posts WM_USER + i with wParam i and
//       lParam -i for i from FIRST on; exit status 0 when all were posted, 2 when no window was
//       found, 3 when a post failed
//   registry_peer serve CLASS              makes a window of that class, writes its handle in hex
//       and a newline, then reads standard input without looking at its queue; ends normally
//       at end of input
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/user32/user32.h"
#include "tests/support/plain_window_class.h"

namespace {

struct Search {
  const char* className;
  HWND found;
};

BOOL CheckClass(HWND window, LPARAM context) {
  auto* search = reinterpret_cast<Search*>(context);
  char className[256];
  if (GetClassNameA(window, className, sizeof className) == 0 || std::strcmp(className, search->className) != 0) {
    return TRUE;
  }
  search->found = window;
  return FALSE;
}

int Post(const char* className, long first, long count) {
  Search search{className, nullptr};
  EnumWindows(CheckClass, reinterpret_cast<LPARAM>(&search));
  if (search.found == nullptr || FindWindowA(className, nullptr) != search.found) return 2;
  for (long i = first; i < first + count; ++i) {
    if (!PostMessageA(search.found, WM_USER + static_cast<UINT>(i), static_cast<WPARAM>(i), -i)) return 3;
  }
  return 0;
}

int Serve(const char* className) {
  if (RegisterPlainWindowClass(className) == 0) return 4;
  HWND window = CreateWindowExA(0, className, "peer", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  if (window == nullptr) return 5;
  std::printf("%llx\n", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(window)));
  std::fflush(stdout);
  char ignored[64];
  while (read(STDIN_FILENO, ignored, sizeof ignored) > 0) {
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "post") == 0) return Post(argv[2], std::atol(argv[3]), std::atol(argv[4]));
  if (argc == 3 && std::strcmp(argv[1], "serve") == 0) return Serve(argv[2]);
  std::fprintf(stderr, "usage: registry_peer post CLASS FIRST COUNT | serve CLASS\n");
  return 1;
}
