// The sound-only output: one WAV or FLAC file.
#include "tools/velmora-render/render_output.h"
#include "tools/velmora-render/sound_file_writer.h"
#include "tools/velmora-render/temp_output.h"

namespace {

class SoundFileOutput : public RenderOutput {
 public:
  bool Open(const OutputRequest& request, std::string* error) {
    // The writer takes the descriptor over, so it is closed once, by the writer. It is given the
    // final path as its name because the temporary one ends in random characters and would hide a
    // .flac ending.
    return temp_.Create(request.path, TempOutput::Kind::kFile, error) &&
           writer_.Open(temp_.ReleaseFd(), request.path, error);
  }

  bool WantsPictures() const override { return false; }
  bool AddPicture(const Picture&) override { return true; }
  bool AddSound(const std::int16_t* interleaved, std::size_t frames) override {
    return writer_.Write(interleaved, frames, &error_);
  }
  // The writer closes first so that only a file with complete headers is renamed; if closing
  // fails, the temporary stays uncommitted and its destructor removes it.
  bool Finish() override { return writer_.Close(&error_) && temp_.Commit(&error_); }

 private:
  TempOutput temp_;
  SoundFileWriter writer_;
};

}  // namespace

std::unique_ptr<RenderOutput> OpenSoundFileOutput(const OutputRequest& request, std::string* error) {
  auto output = std::make_unique<SoundFileOutput>();
  if (!output->Open(request, error)) return nullptr;
  return output;
}
