// The one modal loop that menus, message boxes and the open dialog run: it keeps dispatching
// the thread's messages while it waits, as Win32's modal loops do.
#include "platform/user32/message_queue_private.h"
#include "platform/user32/modal_loop_private.h"

bool RunModalLoop(ModalLoopFinished finished, void* context, int waitFd, ModalInput input, void* inputContext,
                  bool endsOnQuit) {
  // A quit request ends the caller's loop, not this one: it is taken out of the way and made
  // again once this loop is over, as Win32's modal loops do. With endsOnQuit, one that comes
  // while the loop runs also ends it; one made before the loop began is only kept.
  bool quitRequested = false;
  bool callersQuit = QueueQuitRequested();
  bool endedByQuit = false;
  int quitCode = 0;
  MSG message{};
  bool fromInput = false;
  while (!endedByQuit && !finished(context)) {
    if (!QueueTake(&message, &fromInput)) {
      QueueWait(waitFd);
      continue;
    }
    if (message.message == WM_QUIT) {
      endedByQuit = endsOnQuit && !callersQuit;
      callersQuit = false;
      quitRequested = true;
      quitCode = static_cast<int>(message.wParam);
    } else if (fromInput && input != nullptr) {
      input(message, inputContext);
    } else {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
  if (quitRequested) PostQuitMessage(quitCode);
  return !endedByQuit;
}

bool UserRunModalLoop(ModalLoopFinished finished, void* context, int waitFd) {
  return RunModalLoop(finished, context, waitFd, nullptr, nullptr, true);
}
