// The thread's message queue: posted messages in order, the quit request, and the sources (file
// descriptors) whose readiness brings more messages. One thread uses it.
#include <poll.h>

#include <algorithm>
#include <deque>
#include <vector>

#include "platform/user32/backend_private.h"
#include "platform/user32/message_queue_private.h"
#include "platform/user32/window_private.h"
#include "platform/user32/window_registry_private.h"
#include "platform/winmm/winmm.h"

namespace {

struct QueuedMessage {
  MSG message;
  bool fromInput;
};

struct Source {
  int fd;
  QueueSourceDrain drain;
  void* context;
};

std::deque<QueuedMessage> g_posted;
// PostQuitMessage sets these; WM_QUIT is made when nothing else is queued, as in Win32.
bool g_quitRequested = false;
int g_quitCode = 0;
std::vector<Source> g_sources;

void Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool fromInput) {
  g_posted.push_back(QueuedMessage{MSG{window, message, wParam, lParam, timeGetTime(), POINT{0, 0}}, fromInput});
}

std::vector<pollfd> PollSet(int extraFd) {
  std::vector<pollfd> fds;
  for (const Source& source : g_sources) fds.push_back(pollfd{source.fd, POLLIN, 0});
  if (extraFd >= 0) fds.push_back(pollfd{extraFd, POLLIN, 0});
  return fds;
}

// Drains every source that is readable now. A drain may add or remove sources, so the ready
// ones are found first and looked up again before each call.
void DrainReadySources() {
  if (g_sources.empty()) return;
  std::vector<pollfd> fds = PollSet(-1);
  if (poll(fds.data(), fds.size(), 0) <= 0) return;
  for (const pollfd& ready : fds) {
    if (ready.revents == 0) continue;
    const auto source = std::find_if(g_sources.begin(), g_sources.end(),
                                     [&](const Source& s) { return s.fd == ready.fd; });
    if (source != g_sources.end()) source->drain(source->context);
  }
}

void Gather() {
  Backend().pumpInput();
  DrainReadySources();
}

bool Matches(const MSG& message, HWND window, UINT first, UINT last) {
  if (window != nullptr && message.hwnd != window) return false;
  return (first == 0 && last == 0) || (message.message >= first && message.message <= last);
}

// The first message that passes the filter, after gathering; WM_QUIT once no posted one does.
bool Look(MSG* message, bool* fromInput, HWND window, UINT first, UINT last, UINT remove) {
  Gather();
  const auto found = std::find_if(g_posted.begin(), g_posted.end(),
                                  [&](const QueuedMessage& q) { return Matches(q.message, window, first, last); });
  if (found != g_posted.end()) {
    *message = found->message;
    *fromInput = found->fromInput;
    if ((remove & PM_REMOVE) != 0) g_posted.erase(found);
    return true;
  }
  // The quit request belongs to the thread: only the message range filters it.
  if (!g_quitRequested || !Matches(MSG{nullptr, WM_QUIT, 0, 0, 0, POINT{0, 0}}, nullptr, first, last)) return false;
  *message = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(g_quitCode), 0, timeGetTime(), POINT{0, 0}};
  *fromInput = false;
  if ((remove & PM_REMOVE) != 0) g_quitRequested = false;
  return true;
}

}  // namespace

void QueuePost(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Post(window, message, wParam, lParam, false);
}

void QueuePostInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Post(window, message, wParam, lParam, true);
}

void QueueAddSource(int fd, QueueSourceDrain drain, void* context) {
  QueueRemoveSource(fd);
  g_sources.push_back(Source{fd, drain, context});
}

void QueueRemoveSource(int fd) {
  g_sources.erase(std::remove_if(g_sources.begin(), g_sources.end(), [fd](const Source& s) { return s.fd == fd; }),
                  g_sources.end());
}

bool QueueTake(MSG* message, bool* fromInput) {
  return Look(message, fromInput, nullptr, 0, 0, PM_REMOVE);
}

void QueueWait(int extraFd) {
  std::vector<pollfd> fds = PollSet(extraFd);
  poll(fds.data(), fds.size(), Backend().inputPollMs);
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window != nullptr && !IsOwnWindowHandle(window)) return PostToOtherProcess(window, message, wParam, lParam);
  if (window != nullptr && FindWindowRecord(window) == nullptr) return FALSE;
  QueuePost(window, message, wParam, lParam);
  return TRUE;
}

void PostQuitMessage(int exitCode) {
  g_quitRequested = true;
  g_quitCode = exitCode;
}

BOOL PeekMessageA(MSG* message, HWND window, UINT first, UINT last, UINT remove) {
  bool fromInput = false;
  return message != nullptr && Look(message, &fromInput, window, first, last, remove) ? TRUE : FALSE;
}

BOOL GetMessageA(MSG* message, HWND window, UINT first, UINT last) {
  if (message == nullptr) return -1;
  while (PeekMessageA(message, window, first, last, PM_REMOVE) == FALSE) QueueWait(-1);
  return message->message == WM_QUIT ? FALSE : TRUE;
}

BOOL TranslateMessage(const MSG* message) {
  // No character messages are made; the key messages are all the system reads.
  if (message == nullptr) return FALSE;
  return message->message == WM_KEYDOWN || message->message == WM_SYSKEYDOWN ? TRUE : FALSE;
}
