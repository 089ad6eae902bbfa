// velmora-resgen OUTPUT_DIR: writes the program's built-in pictures (icon.bmp, sprites.bmp,
// background.bmp) into OUTPUT_DIR, as resources/resources.list names them.
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>

#include "pictures.h"

namespace {

bool Write(const std::string& directory, const char* name, const IndexedImage& image) {
  const std::string path = directory + "/" + name;
  const std::vector<std::uint8_t> bytes = image.EncodeBmp();
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) std::fprintf(stderr, "velmora-resgen: cannot write %s\n", path.c_str());
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: velmora-resgen OUTPUT_DIR\n");
    return 2;
  }
  const std::string directory = argv[1];
  const std::optional<IndexedImage> background = MakeBackground();
  if (!background) return 1;
  const bool written = Write(directory, "icon.bmp", MakeIcon()) &&
                       Write(directory, "sprites.bmp", MakeSpriteSheet()) &&
                       Write(directory, "background.bmp", *background);
  return written ? 0 : 1;
}
