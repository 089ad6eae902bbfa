/*
 * Picks the writer for an output path by matching its ending against a table, ignoring case, and
 * opens it; a path that matches no entry becomes a PNG folder.
 */
#include "tools/velmora-render/render_output.h"

#include <strings.h>

namespace {

struct KindByExtension {
  const char* extension;
  OutputKind kind;
};

constexpr KindByExtension kKinds[] = {
    {".wav", OutputKind::kSoundFile}, {".flac", OutputKind::kSoundFile}, {".mp4", OutputKind::kVideo},
    {".mkv", OutputKind::kVideo},     {".webm", OutputKind::kVideo},
};

bool EndsWithNoCase(const std::string& text, const char* end) {
  const std::size_t n = std::char_traits<char>::length(end);
  // The strict comparison wants at least one character before the extension: .wav alone, 4
  // characters against 4, is no match and names a folder.
  return text.size() > n && strcasecmp(text.c_str() + text.size() - n, end) == 0;
}

}  // namespace

OutputKind OutputKindOf(const std::string& path) {
  for (const KindByExtension& k : kKinds) {
    if (EndsWithNoCase(path, k.extension)) return k.kind;
  }
  return OutputKind::kPngFolder;
}

std::unique_ptr<RenderOutput> OpenRenderOutput(const OutputRequest& request, std::string* error) {
  switch (OutputKindOf(request.path)) {
    case OutputKind::kSoundFile:
      return OpenSoundFileOutput(request, error);
    case OutputKind::kVideo:
      return OpenVideoOutput(request, error);
    case OutputKind::kPngFolder:
      break;
  }
  return OpenPngFolderOutput(request, error);
}
