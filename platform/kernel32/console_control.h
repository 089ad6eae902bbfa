// SetConsoleCtrlHandler: what a console program does on Ctrl+C, a closed terminal and the end
// of a session. On Linux those are signals: SIGINT is CTRL_C_EVENT, SIGHUP CTRL_CLOSE_EVENT and
// SIGTERM (a logout, kill, timeout) CTRL_SHUTDOWN_EVENT.
//
//   SetConsoleCtrlHandler   adds or removes a handler; from the first one added on, the three
//                           signals are caught. Handlers run newest first until one returns
//                           TRUE; when none does, the signal ends the process as it would have.
//
// Unlike Win32, whose handlers run on a thread of their own at once, the handlers run on the
// thread that delivers the events (extension below): the window system's message queue does,
// whenever it looks for messages or waits, so a handler may post messages. A second signal that
// comes while one is still undelivered ends the process at once, so that a program stuck
// elsewhere can still be stopped.
//
// Extension of this layer (not Win32), for the window system's queue:
//   ConsoleCtrlEventDescriptor  readable while events wait to be delivered; -1 before a
//                               handler was added
//   DeliverConsoleCtrlEvents    runs the handlers for the events that came, without waiting
// and for long work that the delivering thread does between two looks at the queue:
//   ConsoleCtrlEventWaiting     TRUE from a signal's arrival until its event is delivered;
//                               safe to call from any thread, and cheap. Work such as a
//                               chart's load checks it between its steps and gives up, so that
//                               the event is delivered within a step rather than at its end.
#pragma once

#include "platform/windows_types.h"

constexpr DWORD CTRL_C_EVENT = 0;
constexpr DWORD CTRL_CLOSE_EVENT = 2;
constexpr DWORD CTRL_SHUTDOWN_EVENT = 6;

typedef BOOL (*PHANDLER_ROUTINE)(DWORD ctrlType);

// FALSE for a null handler (Win32's "ignore Ctrl+C" form is not provided) or one to remove
// that was not added.
BOOL SetConsoleCtrlHandler(PHANDLER_ROUTINE handler, BOOL add);

int ConsoleCtrlEventDescriptor();
void DeliverConsoleCtrlEvents();
BOOL ConsoleCtrlEventWaiting();
