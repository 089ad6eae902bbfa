// The video output: raw frames and PCM piped to an ffmpeg child, which encodes and muxes them.
//
// ffmpeg is started with posix_spawnp and an argument vector (no shell), reading the pictures
// (raw yuv420p, yuv_picture.h) on its standard input and the sound
// (s16le) on descriptor 3. ffmpeg reads the two inputs in an order of its own and in pieces of
// its own size (a sound packet holds 1024 audio frames, more than one video frame's share), so
// neither pipe may block the other: both are non-blocking, the sound waits in memory for as
// long as it must, and the pictures too, up to a few frames beyond the length of two sound
// packets; only then does the render wait for ffmpeg. The inputs are raw with every parameter
// given, so ffmpeg is told not to read ahead to probe them. ffmpeg's messages go to a
// temporary file whose last line explains a failure. A signal during a wait ends the output
// (the render is being interrupted).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/velmora-render/pipe_queue.h"
#include "tools/velmora-render/render_output.h"
#include "tools/velmora-render/temp_output.h"
#include "tools/velmora-render/yuv_picture.h"

extern char** environ;

namespace {

constexpr int kAudioFdInChild = 3;
constexpr int kAudioPipeBytes = 1 << 20;  // room for many frames of sound; best effort
constexpr int kFirstSafeFd = 10;          // above the descriptors the child is given
constexpr int kSoundPacketFrames = 1024;  // audio frames ffmpeg reads as one raw packet
constexpr int kSparePictures = 4;

// Pictures that may wait for ffmpeg before the render waits: enough to reach two sound packets.
std::size_t PicturesAhead(int fps) {
  return static_cast<std::size_t>(2 * kSoundPacketFrames * fps / kOutputRate + 1 + kSparePictures);
}

struct Encoding {
  const char* extension;
  std::vector<const char*> arguments;  // codecs and container
};

const Encoding kEncodings[] = {
    {".mp4",
     {"-c:v", "libx264", "-preset", "veryfast", "-crf", "18", "-c:a", "aac", "-aac_coder", "fast", "-b:a", "192k",
      "-movflags", "+faststart", "-f", "mp4"}},
    {".mkv",
     {"-c:v", "libx264", "-preset", "veryfast", "-crf", "18", "-c:a", "flac", "-f",
      "matroska"}},
    {".webm",
     {"-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8", "-row-mt", "1", "-b:v", "0", "-crf", "32",
      "-c:a", "libopus", "-b:a", "160k", "-f", "webm"}},
};

const Encoding& EncodingFor(const std::string& path) {
  for (const Encoding& e : kEncodings) {
    const std::size_t n = std::char_traits<char>::length(e.extension);
    if (path.size() > n && strcasecmp(path.c_str() + path.size() - n, e.extension) == 0) return e;
  }
  return kEncodings[0];
}

// A pipe whose ends lie above the descriptors the child is given, closed on exec.
bool MakePipe(int ends[2]) {
  int raw[2];
  if (pipe2(raw, O_CLOEXEC) != 0) return false;
  for (int i = 0; i < 2; ++i) {
    ends[i] = fcntl(raw[i], F_DUPFD_CLOEXEC, kFirstSafeFd);
    close(raw[i]);
  }
  return ends[0] >= 0 && ends[1] >= 0;
}

void CloseFd(PipeQueue& queue) {
  if (queue.fd() >= 0) close(queue.fd());
  queue = PipeQueue(-1);
}

class VideoOutput : public RenderOutput {
 public:
  ~VideoOutput() override { Stop(); }

  bool Open(const OutputRequest& request, std::string* error);
  bool WantsPictures() const override { return true; }
  bool AddPicture(const Picture& picture) override;
  bool AddSound(const std::int16_t* interleaved, std::size_t frames) override;
  bool Finish() override;

 private:
  std::vector<std::string> Arguments(const OutputRequest& request) const;
  bool Spawn(const std::vector<std::string>& arguments, int videoRead, int audioRead, std::string* error);
  bool WaitForRoom(PipeQueue* video);
  bool Drain(PipeQueue& queue);
  int Wait();
  void Stop();
  bool Fail();
  std::string ChildFailure() const;

  TempOutput temp_;
  pid_t child_ = -1;
  PipeQueue video_{-1};
  PipeQueue sound_{-1};
  std::size_t picturesAhead_ = 0;
  std::FILE* messages_ = nullptr;
  std::vector<std::uint8_t> planes_;
};

std::vector<std::string> VideoOutput::Arguments(const OutputRequest& request) const {
  std::vector<std::string> a = {"ffmpeg", "-hide_banner", "-nostats", "-loglevel", "error", "-y",
                                "-probesize", "32", "-analyzeduration", "0",
                                "-f", "rawvideo", "-pix_fmt", "yuv420p",
                                "-s", std::to_string(request.width) + "x" + std::to_string(request.height),
                                "-framerate", std::to_string(request.fps), "-i", "pipe:0",
                                "-probesize", "32", "-analyzeduration", "0",
                                "-f", "s16le", "-ar", std::to_string(kOutputRate),
                                "-ac", std::to_string(kOutputChannels), "-i", "pipe:" + std::to_string(kAudioFdInChild),
                                "-map", "0:v", "-map", "1:a"};
  for (const char* e : EncodingFor(request.path).arguments) a.push_back(e);
  a.push_back(temp_.path());
  return a;
}

bool VideoOutput::Open(const OutputRequest& request, std::string* error) {
  // A child that dies makes writes fail with EPIPE instead of ending this process.
  signal(SIGPIPE, SIG_IGN);
  if (!temp_.Create(request.path, TempOutput::Kind::kFile, error)) return false;
  messages_ = std::tmpfile();
  if (messages_ == nullptr) {
    *error = PathError("temporary file for ffmpeg's messages", errno);
    return false;
  }
  fcntl(fileno(messages_), F_SETFD, FD_CLOEXEC);
  int video[2], audio[2];
  if (!MakePipe(video) || !MakePipe(audio)) {
    *error = PathError("pipe to ffmpeg", errno);
    return false;
  }
  fcntl(audio[1], F_SETPIPE_SZ, kAudioPipeBytes);
  fcntl(video[1], F_SETFL, O_NONBLOCK);
  fcntl(audio[1], F_SETFL, O_NONBLOCK);
  const bool started = Spawn(Arguments(request), video[0], audio[0], error);
  close(video[0]);
  close(audio[0]);
  video_ = PipeQueue(video[1]);
  sound_ = PipeQueue(audio[1]);
  picturesAhead_ = PicturesAhead(request.fps);
  return started;
}

bool VideoOutput::Spawn(const std::vector<std::string>& arguments, int videoRead, int audioRead,
                        std::string* error) {
  std::vector<char*> argv;
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, videoRead, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, audioRead, kAudioFdInChild);
  posix_spawn_file_actions_adddup2(&actions, fileno(messages_), STDERR_FILENO);
  const int result = posix_spawnp(&child_, "ffmpeg", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (result == 0) return true;
  child_ = -1;
  *error = result == ENOENT ? "ffmpeg is not installed (scripts/install-deps installs it); "
                              ".wav, .flac or a folder of PNG frames need no ffmpeg"
                            : PathError("ffmpeg", result);
  return false;
}

bool VideoOutput::AddPicture(const Picture& picture) {
  ToYuv420(picture, &planes_);
  video_.Push(planes_.data(), planes_.size());
  if (!video_.Send() || !sound_.Send()) return Fail();
  while (video_.Chunks() > picturesAhead_) {
    if (!WaitForRoom(&video_)) return Fail();
  }
  return true;
}

bool VideoOutput::AddSound(const std::int16_t* interleaved, std::size_t frames) {
  sound_.Push(interleaved, frames * kOutputChannels * sizeof(std::int16_t));
  return sound_.Send() || Fail();
}

bool VideoOutput::Finish() {
  if (!Drain(video_)) return Fail();
  CloseFd(video_);
  if (!Drain(sound_)) return Fail();
  CloseFd(sound_);
  if (Wait() != 0) return Fail();
  return temp_.Commit(&error_);
}

// Until either pipe (video may be null: the sound alone) has room, then writes to both what
// they take. False when a pipe broke or a signal came.
bool VideoOutput::WaitForRoom(PipeQueue* video) {
  pollfd fds[2] = {{video != nullptr ? video->fd() : -1, POLLOUT, 0},
                   {sound_.Chunks() > 0 ? sound_.fd() : -1, POLLOUT, 0}};
  if (poll(fds, 2, -1) < 0) return false;
  return (video == nullptr || video->Send()) && sound_.Send();
}

bool VideoOutput::Drain(PipeQueue& queue) {
  while (queue.Chunks() > 0) {
    if (!WaitForRoom(&queue == &video_ ? &video_ : nullptr)) return false;
  }
  return true;
}

// A write failed or the child exited badly: once it has ended, its last message says why.
bool VideoOutput::Fail() {
  CloseFd(video_);
  CloseFd(sound_);
  Wait();
  error_ = ChildFailure();
  return false;
}

// The child's exit status; -1 when it did not exit by itself.
int VideoOutput::Wait() {
  if (child_ < 0) return -1;
  int status = 0;
  while (waitpid(child_, &status, 0) < 0 && errno == EINTR) {
  }
  child_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// An unfinished render: the child is told to stop, and the partial file goes.
void VideoOutput::Stop() {
  CloseFd(video_);
  CloseFd(sound_);
  if (child_ >= 0) {
    kill(child_, SIGKILL);
    Wait();
  }
  if (messages_ != nullptr) std::fclose(messages_);
  messages_ = nullptr;
  temp_.Abandon();
}

std::string VideoOutput::ChildFailure() const {
  std::string last, line;
  if (messages_ != nullptr) {
    std::rewind(messages_);
    for (int c; (c = std::fgetc(messages_)) != EOF;) {
      if (c != '\n') {
        line += static_cast<char>(c);
      } else if (!line.empty()) {
        last.swap(line);
        line.clear();
      }
    }
    if (!line.empty()) last.swap(line);
  }
  return "ffmpeg failed" + (last.empty() ? std::string() : ": " + last);
}

}  // namespace

std::unique_ptr<RenderOutput> OpenVideoOutput(const OutputRequest& request, std::string* error) {
  auto output = std::make_unique<VideoOutput>();
  if (!output->Open(request, error)) return nullptr;
  return output;
}
