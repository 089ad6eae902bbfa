// Where a render goes, chosen by the output path: a sound file (.wav, .flac), a video through
// ffmpeg (.mp4, .mkv, .webm) or a folder of PNG frames with audio.wav (a name without an
// extension, or ending in '/'; any other extension is refused: it asks for a kind not made). Every
// kind writes under a temporary name and appears under its own name only on Finish.
//
// Sound is 44,100 Hz, 16-bit, stereo, interleaved. Pictures are 0x00RRGGBB rows, already
// scaled to the output size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

constexpr int kOutputRate = 44100;
constexpr int kOutputChannels = 2;
constexpr int kScreenWidth = 452;
constexpr int kScreenHeight = 280;

enum class OutputKind { kSoundFile, kVideo, kPngFolder, kRefused };

struct OutputRequest {
  std::string path;
  int fps = 60;
  int width = kScreenWidth;   // of the pictures handed over, in pixels
  int height = kScreenHeight;
};

struct Picture {
  const std::uint32_t* pixels;
  int width;
  int height;
  int pitchPixels;
};

class RenderOutput {
 public:
  virtual ~RenderOutput() = default;  // abandons what is not finished

  virtual bool WantsPictures() const = 0;
  // Each returns false after a failure, with error() saying what failed.
  virtual bool AddPicture(const Picture& picture) = 0;
  virtual bool AddSound(const std::int16_t* interleaved, std::size_t frames) = 0;
  // Completes the output and renames it into place.
  virtual bool Finish() = 0;

  const std::string& error() const { return error_; }

 protected:
  std::string error_;
};

OutputKind OutputKindOf(const std::string& path);
// The error line's text for an output of kind kRefused.
std::string RefusedOutputError(const std::string& path);

// The output ready to take frames, or null with *error set.
std::unique_ptr<RenderOutput> OpenSoundFileOutput(const OutputRequest& request, std::string* error);
std::unique_ptr<RenderOutput> OpenVideoOutput(const OutputRequest& request, std::string* error);
std::unique_ptr<RenderOutput> OpenPngFolderOutput(const OutputRequest& request, std::string* error);
std::unique_ptr<RenderOutput> OpenRenderOutput(const OutputRequest& request, std::string* error);
