// The open dialog and the reload of a chart (double click, the system menu's Load, the remote
// open). Start-up uses the same dialog, with no owner.
#pragma once

#include <string>

#include "platform/user32/user32.h"

// Shows the open dialog for BMS and BME files. True with the chosen path; false on cancel.
bool ShowOpenDialog(HWND owner, std::string* path);

// Drops one double quote at the start, then one at the end.
void StripPathQuotes(std::string* path);

// The dialog, then the reload: every sound and image released, the new chart loaded, compiled,
// positioned at g_nStartMeasure and playing. Cancel resumes what the dialog held. A chart that
// fails to load or compile shows its box and posts the quit request, with no play list built
// from it. Does nothing before the sound device and the screen exist.
void OpenChartDialog(HWND window);
