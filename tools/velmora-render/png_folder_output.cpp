// The picture output without ffmpeg: a folder of numbered PNG frames (000000.png on, frame n
// showing chart time n × 1000 / fps ms after the start) and the whole sound as audio.wav.
#include <fcntl.h>

#include <cerrno>
#include <cstdio>

#include "tools/velmora-render/png_file.h"
#include "tools/velmora-render/render_output.h"
#include "tools/velmora-render/sound_file_writer.h"
#include "tools/velmora-render/temp_output.h"

namespace {

class PngFolderOutput : public RenderOutput {
 public:
  bool Open(const OutputRequest& request, std::string* error) {
    if (!temp_.Create(request.path, TempOutput::Kind::kDirectory, error)) return false;
    const std::string audio = temp_.path() + "/audio.wav";
    const int fd = open(audio.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
      *error = PathError(audio, errno);
      return false;
    }
    return sound_.Open(fd, audio, error);
  }

  bool WantsPictures() const override { return true; }
  bool AddPicture(const Picture& picture) override {
    char name[32];
    std::snprintf(name, sizeof name, "/%06ld.png", frames_++);
    return WritePngFile(temp_.path() + name, picture, &error_);
  }
  bool AddSound(const std::int16_t* interleaved, std::size_t frames) override {
    return sound_.Write(interleaved, frames, &error_);
  }
  bool Finish() override { return sound_.Close(&error_) && temp_.Commit(&error_); }

 private:
  TempOutput temp_;
  SoundFileWriter sound_;
  long frames_ = 0;
};

}  // namespace

std::unique_ptr<RenderOutput> OpenPngFolderOutput(const OutputRequest& request, std::string* error) {
  auto output = std::make_unique<PngFolderOutput>();
  if (!output->Open(request, error)) return nullptr;
  return output;
}
