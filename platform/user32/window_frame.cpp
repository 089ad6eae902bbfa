// The window frame: how much a style adds round the client area. AdjustWindowRectEx and the
// client rectangle of every window use this one rule.
#include "platform/user32/user32.h"
#include "platform/user32/user32_control.h"
#include "platform/user32/window_private.h"

RECT FrameInsets(DWORD style, DWORD exStyle, bool menu) {
  int side = 0;
  if ((style & WS_THICKFRAME) != 0) side = kFrameThick;
  else if ((style & WS_DLGFRAME) != 0 || (exStyle & WS_EX_DLGMODALFRAME) != 0) side = kFrameDialog;
  else if ((style & WS_BORDER) != 0) side = kFrameBorder;
  if ((exStyle & WS_EX_CLIENTEDGE) != 0) side += kFrameClientEdge;
  int top = side;
  if ((style & WS_CAPTION) == WS_CAPTION) top += kFrameCaption;
  if (menu) top += kFrameMenu;
  return RECT{side, top, side, side};
}

BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle) {
  if (rect == nullptr) return FALSE;
  const RECT insets = FrameInsets(style, exStyle, menu != FALSE);
  rect->left -= insets.left;
  rect->top -= insets.top;
  rect->right += insets.right;
  rect->bottom += insets.bottom;
  return TRUE;
}
