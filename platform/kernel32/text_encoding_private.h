// The code pages this layer converts and their names, shared by the conversions and the
// detector.
#pragma once

#include "platform/windows_types.h"

// iconv's name for one of the code pages of text_encoding.h, or null.
const char* IconvNameOfCodePage(UINT codePage);

// The code page that a charset name means (ASCII case ignored: "cp949", "EUC-KR", "SHIFT_JIS",
// as users and libuchardet write them), or 0.
UINT CodePageFromName(const char* name);
