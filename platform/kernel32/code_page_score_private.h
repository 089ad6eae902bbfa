// The code page a short text of East Asian characters is most plausibly in (code_page_score.cpp).
#pragma once

#include <string>

#include "platform/windows_types.h"

// One of CP932, CP949, GBK and Big5 that decodes the text cleanly and reads it as the most
// plausible text, or 0 when none decodes it.
UINT MostPlausibleCodePage(const std::string& text);
