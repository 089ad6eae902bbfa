// The thread's message queue: posted messages in order, the quit request, and the sources (file
// descriptors) whose readiness brings more messages. One thread uses it.
#include <poll.h>

#include <algorithm>
#include <climits>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/kernel32/clock.h"
#include "platform/kernel32/console_control.h"
#include "platform/kernel32/kernel32.h"
#include "platform/user32/backend_private.h"
#include "platform/user32/message_queue_private.h"
#include "platform/user32/window_private.h"
#include "platform/winmm/winmm.h"

namespace {

struct QueuedMessage {
  MSG message;
  bool fromInput;
  bool fromOtherProcess;
  // A WM_COPYDATA sent from another process: handed to the procedure, never returned as a MSG.
  std::shared_ptr<const std::string> sentBytes;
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
  g_posted.push_back(
      QueuedMessage{MSG{window, message, wParam, lParam, timeGetTime(), POINT{0, 0}}, fromInput, false, nullptr});
}

QueuedMessage* QueuedFromOtherProcess(HWND window, UINT message) {
  const auto found = std::find_if(g_posted.begin(), g_posted.end(), [&](const QueuedMessage& q) {
    return q.fromOtherProcess && q.message.hwnd == window && q.message.message == message;
  });
  return found != g_posted.end() ? &*found : nullptr;
}

// The record lives on this frame while the procedure runs; the entry has left the queue first,
// so that a modal loop the procedure starts does not meet it again.
void DeliverSent(const QueuedMessage& sent) {
  COPYDATASTRUCT data{static_cast<std::uintptr_t>(sent.message.lParam), static_cast<DWORD>(sent.sentBytes->size()),
                      const_cast<char*>(sent.sentBytes->data())};
  SendMessageA(sent.message.hwnd, WM_COPYDATA, sent.message.wParam, reinterpret_cast<LPARAM>(&data));
}

std::vector<pollfd> SourcePollSet() {
  std::vector<pollfd> fds;
  for (const Source& source : g_sources) fds.push_back(pollfd{source.fd, POLLIN, 0});
  return fds;
}

// The sources, console control events, the backend's input and `extraFd` (-1: none).
std::vector<pollfd> PollSet(int extraFd) {
  std::vector<pollfd> fds = SourcePollSet();
  for (const int fd : {ConsoleCtrlEventDescriptor(), Backend().inputFd(), extraFd}) {
    if (fd >= 0) fds.push_back(pollfd{fd, POLLIN, 0});
  }
  return fds;
}

// Drains every source that is readable now. A drain may add or remove sources, so the ready
// ones are found first and looked up again before each call.
void DrainReadySources() {
  if (g_sources.empty()) return;
  std::vector<pollfd> fds = SourcePollSet();
  if (poll(fds.data(), fds.size(), 0) <= 0) return;
  for (const pollfd& ready : fds) {
    if (ready.revents == 0) continue;
    const auto source = std::find_if(g_sources.begin(), g_sources.end(),
                                     [&](const Source& s) { return s.fd == ready.fd; });
    if (source != g_sources.end()) source->drain(source->context);
  }
}

// Console control events (signals) are delivered here, on the queue's thread, so that their
// handlers may post.
void Gather() {
  DeliverConsoleCtrlEvents();
  Backend().pumpInput();
  if (!g_quitRequested) DrainReadySources();
}

bool Matches(const MSG& message, HWND window, UINT first, UINT last) {
  if (window != nullptr && message.hwnd != window) return false;
  return (first == 0 && last == 0) || (message.message >= first && message.message <= last);
}

// The first message that passes the filter, after gathering; WM_QUIT once no posted one does.
// Sent messages met on the way are handled whatever the filter, as Win32 handles them.
bool Look(MSG* message, bool* fromInput, HWND window, UINT first, UINT last, UINT remove) {
  Gather();
  auto found = g_posted.end();
  for (;;) {
    found = std::find_if(g_posted.begin(), g_posted.end(), [&](const QueuedMessage& q) {
      return q.sentBytes != nullptr || Matches(q.message, window, first, last);
    });
    if (found == g_posted.end() || found->sentBytes == nullptr) break;
    const QueuedMessage sent = *found;
    g_posted.erase(found);
    DeliverSent(sent);
  }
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

bool QueueQuitRequested() { return g_quitRequested; }

void QueuePost(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Post(window, message, wParam, lParam, false);
}

void QueuePostInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Post(window, message, wParam, lParam, true);
}

void QueuePostFromOtherProcess(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (QueuedMessage* queued = QueuedFromOtherProcess(window, message)) {
    queued->message.wParam = wParam;
    queued->message.lParam = lParam;
    return;
  }
  Post(window, message, wParam, lParam, false);
  g_posted.back().fromOtherProcess = true;
}

void QueueSendCopyData(HWND window, WPARAM sender, std::uintptr_t tag, const std::string& bytes) {
  auto shared = std::make_shared<const std::string>(bytes);
  if (QueuedMessage* queued = QueuedFromOtherProcess(window, WM_COPYDATA)) {
    queued->message.wParam = sender;
    queued->message.lParam = static_cast<LPARAM>(tag);
    queued->sentBytes = std::move(shared);
    return;
  }
  g_posted.push_back(QueuedMessage{MSG{window, WM_COPYDATA, sender, static_cast<LPARAM>(tag), timeGetTime(), POINT{0, 0}},
                                   false, true, std::move(shared)});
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

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE*, BOOL, DWORD milliseconds, DWORD) {
  if (count != 0) return WAIT_FAILED;
  const std::uint32_t start = timeGetTime();
  for (;;) {
    Gather();
    if (!g_posted.empty() || g_quitRequested) return WAIT_OBJECT_0;
    const std::uint32_t waited = timeGetTime() - start;
    if (waited >= milliseconds) return WAIT_TIMEOUT;
    std::vector<pollfd> fds = PollSet(-1);
    const int inputPollMs = Backend().inputPollMs;
    const std::uint32_t left = milliseconds - waited;
    if (PlatformClockIsVirtual()) {
      if (poll(fds.data(), fds.size(), 0) > 0) continue;
      Sleep(left);
      return WAIT_TIMEOUT;
    }
    const std::uint32_t pollMs = std::min<std::uint32_t>(left, inputPollMs >= 0 ? inputPollMs : INT_MAX);
    poll(fds.data(), fds.size(), static_cast<int>(pollMs));
  }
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
