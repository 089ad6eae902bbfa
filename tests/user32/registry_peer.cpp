// Another process for the window registry's tests, using only the public window system:
//   registry_peer post CLASS FIRST COUNT   finds the window of that class (EnumWindows and
//       GetClassNameA, checked against FindWindowA) and posts WM_USER + i with wParam i and
//       lParam -i for i from FIRST on; exit status 0 when all were posted, 2 when no window was
//       found, 3 when a post failed
//   registry_peer copy CLASS TEXT          posts WM_USER + 1, sends WM_COPYDATA with TEXT (tag
//       7), posts WM_USER + 2; exit status 0 when all went and WM_COPYDATA with one byte more
//       than the limit was refused, 2 when no window was found, 3 otherwise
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

int Copy(const char* className, const char* text) {
  const HWND window = FindWindowA(className, nullptr);
  if (window == nullptr) return 2;
  COPYDATASTRUCT data{7, static_cast<DWORD>(std::strlen(text)), const_cast<char*>(text)};
  std::string tooLong(kCopyDataMaxBytes + 1, 'x');
  COPYDATASTRUCT refused{7, static_cast<DWORD>(tooLong.size()), &tooLong[0]};
  const bool sent = PostMessageA(window, WM_USER + 1, 1, -1) &&
                    SendMessageA(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)) == TRUE &&
                    SendMessageA(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&refused)) == FALSE &&
                    PostMessageA(window, WM_USER + 2, 2, -2);
  return sent ? 0 : 3;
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
  if (argc == 4 && std::strcmp(argv[1], "copy") == 0) return Copy(argv[2], argv[3]);
  if (argc == 3 && std::strcmp(argv[1], "serve") == 0) return Serve(argv[2]);
  std::fprintf(stderr, "usage: registry_peer post CLASS FIRST COUNT | copy CLASS TEXT | serve CLASS\n");
  return 1;
}
