// The program's own window messages. All but WM_REMOTE_LOCK are remote commands, posted by a
// second start of the program (or any other sender) and obeyed only while g_bIgnoreRemote is 0.
// lParam is always 0.
#pragma once

#include <cstdint>

#include "platform/user32/user32.h"

constexpr UINT WM_REMOTE_QUIT = WM_USER + 101;     // 1125: quit request
constexpr UINT WM_REMOTE_STOP = WM_USER + 102;     // 1126: pause, as by the user
constexpr UINT WM_REMOTE_PLAY = WM_USER + 103;     // 1127: end a user pause
constexpr UINT WM_REMOTE_RESTART = WM_USER + 104;  // 1128: restart from g_nStartMeasure
constexpr UINT WM_REMOTE_SEEK = WM_USER + 105;     // 1129: wParam = measure (signed); restart there
constexpr UINT WM_REMOTE_SPEED = WM_USER + 106;    // 1130: wParam = scroll multiplier x 100
constexpr UINT WM_REMOTE_OPEN = WM_USER + 110;     // 1134: the open dialog, as a double click
constexpr UINT WM_REMOTE_LOCK = WM_USER + 200;     // 1224: ignore remote commands from now on

// WM_COPYDATA's tag for a chart path handed over by a second start (dwData): the bytes are the
// path, absolute, without a terminating zero.
constexpr std::uintptr_t kChartPathCopyTag = 0x564C4D50;  // "VLMP"
// ... for the -B values of a second start: the bytes are the option's text ("2,1"), which the
// running copy takes for its chart, reloading it.
constexpr std::uintptr_t kRandomValuesCopyTag = 0x564C4D52;  // "VLMR"

// System-menu commands the program adds.
constexpr UINT kMenuCommandAbout = 256;
constexpr UINT kMenuCommandLoad = 257;
