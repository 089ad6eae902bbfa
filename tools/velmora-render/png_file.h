// One picture as an 8-bit RGB PNG file through libpng.
#pragma once

#include <string>

#include "tools/velmora-render/render_output.h"

// False with *error set when the file cannot be written.
bool WritePngFile(const std::string& path, const Picture& picture, std::string* error);
