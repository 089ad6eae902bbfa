// velmora-resgen OUTPUT_DIR: writes the program's built-in pictures (icon.bmp, sprites.bmp,
// background.bmp) into OUTPUT_DIR, as resources/resources.list names them.
// velmora-resgen --icons OUTPUT_DIR: writes the desktop icon as OUTPUT_DIR/NxN/apps/velmora.png
// for each size of the icon theme.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "pictures.h"

namespace {

const int kIconSizes[] = {16, 32, 48, 64, 128, 256};

// Empty bytes count as a failure because that is how EncodePng reports one; the error line is
// printed here, so callers only pass the result on.
bool Write(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (bytes.empty() || !out) std::fprintf(stderr, "velmora-resgen: cannot write %s\n", path.c_str());
  return !bytes.empty() && static_cast<bool>(out);
}

bool WriteBuiltInPictures(const std::string& directory) {
  // Made first because it alone can fail to draw: if a label does not fit its box, no file has
  // been written yet.
  const std::optional<IndexedImage> background = MakeBackground();
  if (!background) return false;
  // Stops at the first failed write; files written before it remain.
  return Write(directory + "/icon.bmp", MakeIcon().EncodeBmp()) &&
         Write(directory + "/sprites.bmp", MakeSpriteSheet().EncodeBmp()) &&
         Write(directory + "/background.bmp", background->EncodeBmp());
}

bool WriteDesktopIcons(const std::string& directory) {
  for (const int size : kIconSizes) {
    const std::string folder =
        directory + "/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
    // The error is not examined: if the folder could not be made, the write below fails and names
    // the path. A folder that already exists is no error.
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (!Write(folder + "/velmora.png", MakeIconAt(size).EncodePng())) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // A single argument starting with '-' falls through to the usage line, so "--icons" without a
  // folder is not taken for a folder name. Exit status 1 means the work failed, 2 a wrong command
  // line.
  if (argc == 2 && argv[1][0] != '-') return WriteBuiltInPictures(argv[1]) ? 0 : 1;
  if (argc == 3 && std::strcmp(argv[1], "--icons") == 0) return WriteDesktopIcons(argv[2]) ? 0 : 1;
  std::fprintf(stderr, "usage: velmora-resgen OUTPUT_DIR | velmora-resgen --icons OUTPUT_DIR\n");
  return 2;
}
