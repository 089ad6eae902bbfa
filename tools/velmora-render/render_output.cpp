/*
 * Sorts an output path into a kind by its ending and opens the matching output. OutputKindOf tries
 * the known extensions first, and only then tells a refused extension from a folder name. The
 * option parser and OpenRenderOutput both rely on it, so they agree on what is refused.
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
  // The strict comparison wants at least one character before the ending, so a path of just .wav
  // does not match and counts as a folder name.
  return text.size() > n && strcasecmp(text.c_str() + text.size() - n, end) == 0;
}

// The last name's extension: from its last '.', unless that begins the name or ends it.
bool HasExtension(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t name = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = path.find_last_of('.');
  // A dot before the last slash belongs to a directory: out.d/frames has its dot at 3 and its name
  // at 6, so it is a folder, while clip.avi (dot 4, name 0) is refused.
  return dot != std::string::npos && dot > name && dot + 1 < path.size();
}

}  // namespace

OutputKind OutputKindOf(const std::string& path) {
  for (const KindByExtension& k : kKinds) {
    if (EndsWithNoCase(path, k.extension)) return k.kind;
  }
  return HasExtension(path) ? OutputKind::kRefused : OutputKind::kPngFolder;
}

std::string RefusedOutputError(const std::string& path) {
  return path +
         ": makes no such file; OUT ends in .wav, .flac, .mp4, .mkv or .webm, or names a folder for PNG frames "
         "(no extension, or a final /)";
}

std::unique_ptr<RenderOutput> OpenRenderOutput(const OutputRequest& request, std::string* error) {
  switch (OutputKindOf(request.path)) {
    case OutputKind::kSoundFile:
      return OpenSoundFileOutput(request, error);
    case OutputKind::kVideo:
      return OpenVideoOutput(request, error);
    case OutputKind::kPngFolder:
      return OpenPngFolderOutput(request, error);
    case OutputKind::kRefused:
      break;
  }
  *error = RefusedOutputError(request.path);
  return nullptr;
}
