// The open dialog and the reload of a chart (double click, the system menu's Load, the remote
// open). Start-up uses the same dialog, with no owner.
#pragma once

#include <string>

#include "platform/user32/user32.h"

// Shows the open dialog for BMS and BME files. True with the chosen path; false on cancel.
bool ShowOpenDialog(HWND owner, std::string* path);

// Drops one double quote at the start, then one at the end.
void StripPathQuotes(std::string* path);

// The dialog, then the reload of the chosen chart (ReloadChart, reload_chart.h). Cancel resumes
// what the dialog held. Does nothing before the sound device and the screen exist.
void OpenChartDialog(HWND window);
