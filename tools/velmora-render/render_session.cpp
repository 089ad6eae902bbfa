#include "tools/velmora-render/render_session.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "app/chart_random.h"
#include "app/app_globals.h"
#include "app/frame_counter.h"
#include "app/main_loop.h"
#include "app/scroll_speed.h"
#include "app/shut_down.h"
#include "app/start_up.h"
#include "chart/chart.h"
#include "platform/ddraw/ddraw_control.h"
#include "platform/dsound/dsound_control.h"
#include "platform/kernel32/clock.h"
#include "platform/kernel32/console_control.h"
#include "platform/kernel32/kernel32.h"
#include "platform/kernel32/text_encoding.h"
#include "platform/user32/user32_control.h"
#include "playback/playback_state.h"
#include "sound/sound_device.h"
#include "tools/velmora-render/frame_steps.h"
#include "tools/velmora-render/picture_scale.h"
#include "tools/velmora-render/progress.h"
#include "tools/velmora-render/render_output.h"
#include "tools/velmora-render/stop_rule.h"
#include "video/screen.h"

namespace {

// Any start will do: chart time counts from the first frame's reading.
constexpr std::uint32_t kClockStartMs = 1000000;

constexpr char kInterruptedText[] = "interrupted; no output written";

bool g_interrupted = false;  // set by the console control handler (InterruptRender)

// The render has no message queue: the console control events it was sent are delivered here,
// at the end of each frame and after a start-up that a signal cut short.
bool Interrupted() {
  if (ConsoleCtrlEventWaiting()) DeliverConsoleCtrlEvents();
  return g_interrupted;
}

// The first box start-up shows, turned into the render's error line.
struct StartUpBox {
  std::string text;
  std::string caption;
};

void KeepFirstBox(HWND, const char* text, const char* caption, UINT, void* context) {
  auto* box = static_cast<StartUpBox*>(context);
  if (box->caption.empty()) *box = {text, caption};
}

struct BoxMeaning {
  const char* caption;
  const char* meaning;  // follows the box's text
};

constexpr BoxMeaning kBoxMeanings[] = {
    {"FileLoadError!", ": cannot read the chart"},
    {"CompileError!", ": the chart does not compile (it has no data after its first measure)"},
};

std::string StartUpError(const StartUpBox& box, int exitCode) {
  if (exitCode == 0) return "cannot create the player's window";
  for (const BoxMeaning& m : kBoxMeanings) {
    if (box.caption == m.caption) return box.text + m.meaning;
  }
  return "start-up failed: " + box.caption + " " + box.text;
}

void Fail(const std::string& message) { std::fprintf(stderr, "velmora-render: %s\n", message.c_str()); }

// The player's options, as its command line sets them, and -P: playback starts at once.
void SetPlayerOptions(const RenderSettings& settings) {
  g_nStartMeasure = settings.startMeasure;
  if (settings.speedGiven) g_fScrollScale = SpeedFromText(settings.speed.c_str());
  if (!settings.randomValues.empty()) GiveRandomValues(settings.randomValues.c_str());
  g_bPlaying = 1;
}

void KeepLogText(const char* text, void* context) { *static_cast<std::string*>(context) += text; }

// Start-up on the headless paths; false after the error line. The player's log lines of
// start-up (sounds and images that did not load) are shown once it has worked, when the user
// asks for them (VELMORA_DEBUG); after a failure the error line says it all.
bool StartHeadless(const RenderSettings& settings) {
  PlatformClockUseVirtual(kClockStartMs);
  DSoundSetOutput(DSoundOutput::kOffline);
  // A player started meanwhile must not take this window for a running copy and hand over.
  UserShareWindowsWithOtherProcesses(false);
  StartUpBox box;
  std::string log;
  SetMessageBoxListener(KeepFirstBox, &box);
  SetDebugListener(KeepLogText, &log);
  SetPlayerOptions(settings);
  int exitCode = 0;
  const bool started = StartPlayer(settings.chartPath.c_str(), -1, -1, &exitCode);
  SetDebugListener(nullptr, nullptr);
  SetMessageBoxListener(nullptr, nullptr);
  if (!started) Fail(Interrupted() ? kInterruptedText : StartUpError(box, exitCode));
  if (started && DebugOutputShown()) std::fputs(log.c_str(), stderr);
  return started;
}

// The files of one kind that the chart names, and those of them that did not load.
struct NamedFiles {
  int named = 0;
  int missing = 0;
  std::string first;  // the first missing one's name, in UTF-8

  void Count(const char* name, bool loaded) {
    ++named;
    if (loaded || missing++ > 0) return;
    first = AnsiTextToUtf8(name, std::strlen(name));
  }
};

// One line each for sounds and images that the chart names but that did not load, shown even
// with -q: the output has silence or black where they belong, which the user would otherwise
// take for the chart's own.
void ReportMissingFiles(const std::string& chartPath) {
  NamedFiles sounds;
  NamedFiles images;
  for (int id = 0; id < kObjectIdCount; ++id) {
    if (const CDSBuffer* sound = g_pDSound->pBuffer[id]) sounds.Count(sound->szFileName, sound->pDSB != nullptr);
    const char* image = g_pBMS->szBmpPath[id];
    if (image[0] != '\0') images.Count(image, g_pDDraw->ImageInSlot(id) != nullptr);
  }
  for (const auto& [files, what, effect] : {std::tuple(&sounds, "sounds", "stay silent"),
                                            std::tuple(&images, "images", "stay black")}) {
    if (files->missing == 0) continue;
    std::fprintf(stderr,
                 "velmora-render: %s: %d of the %d %s the chart names are missing or unreadable and %s "
                 "(the first: %s; VELMORA_DEBUG=1 says why)\n",
                 chartPath.c_str(), files->missing, files->named, what, effect, files->first.c_str());
  }
}

// Where playback ends the chart: past the start of its last (empty) measure. -1 when that
// time is beyond the chart clock, so the chart would never end.
std::int64_t ChartEndMs() {
  const double start = std::trunc(g_pBMS->pMeasures[g_pBMS->nMeasures - 1].dStart);
  return start < std::numeric_limits<int>::max() ? static_cast<std::int64_t>(start) : -1;
}

bool PlaybackEnded() { return g_bPlaying == 1 && g_bPaused == 1; }

class FrameLoop {
 public:
  FrameLoop(const RenderSettings& settings, RenderOutput& output, std::int64_t chartEndMs)
      : settings_(settings),
        output_(output),
        steps_{settings.fps},
        scaler_(settings.scale),
        stop_(chartEndMs, static_cast<std::int64_t>(std::llround(settings.tailSeconds * 1000))),
        progress_(settings.quiet, chartEndMs - g_nSeekOffset),
        sound_((kOutputRate / settings.fps + 1) * kOutputChannels) {}

  // Frames until the stop rule; false after the error line.
  bool Run();

 private:
  bool KeepFrame();
  bool TakePicture();

  const RenderSettings& settings_;
  RenderOutput& output_;
  FrameSteps steps_;
  PictureScaler scaler_;
  StopRule stop_;
  Progress progress_;
  CFrameCounter counter_;
  std::vector<std::int16_t> sound_;
  std::uint64_t frame_ = 0;
  const std::int64_t startMs_ = g_nSeekOffset;
};

bool FrameLoop::Run() {
  EnterMainLoop();
  for (;;) {
    DrawFrame(&counter_);
    if (stop_.StopsAt(PlaybackEnded(), startMs_ + static_cast<std::int64_t>(steps_.MsAt(frame_)))) break;
    if (Interrupted() || !KeepFrame()) {
      progress_.Clear();
      Fail(Interrupted() ? kInterruptedText : output_.error());
      return false;
    }
  }
  if (!output_.Finish()) {
    progress_.Clear();
    Fail(output_.error());
    return false;
  }
  progress_.Summary(settings_.outputPath, frame_, static_cast<std::int64_t>(steps_.MsAt(frame_)), settings_.fps);
  return true;
}

// The drawn frame's picture, then the sound of its span; the clock then moves to the next
// frame.
bool FrameLoop::KeepFrame() {
  if (output_.WantsPictures() && !TakePicture()) return false;
  const std::size_t span = steps_.AudioSpan(frame_);
  DSoundMixOffline(sound_.data(), span);
  if (!output_.AddSound(sound_.data(), span)) return false;
  stop_.Listen(sound_.data(), span);
  progress_.Update(static_cast<std::int64_t>(steps_.MsAt(frame_ + 1)), g_nBarCursor, frame_ + 1);
  PlatformClockAdvance(steps_.MsStep(frame_));
  ++frame_;
  return true;
}

bool FrameLoop::TakePicture() {
  DDrawPixels back{};
  DDrawGetPixels(g_pDDraw->pBack, &back);
  const Picture picture{back.pixels, back.width, back.height, back.pitchBytes / 4};
  return output_.AddPicture(scaler_.Scale(picture));
}

}  // namespace

void InterruptRender() { g_interrupted = true; }

int RunRender(const RenderSettings& settings) {
  const OutputRequest request{settings.outputPath, settings.fps, kScreenWidth * settings.scale,
                              kScreenHeight * settings.scale};
  std::string error;
  std::unique_ptr<RenderOutput> output = OpenRenderOutput(request, &error);
  if (output == nullptr) {
    Fail(error);
    return 1;
  }
  bool rendered = false;
  if (StartHeadless(settings)) {
    ReportMissingFiles(settings.chartPath);
    const std::int64_t chartEndMs = ChartEndMs();
    if (chartEndMs < 0) {
      Fail(settings.chartPath + ": the chart never ends (a measure of endless length)");
    } else {
      rendered = FrameLoop(settings, *output, chartEndMs).Run();
    }
  }
  output.reset();
  CleanupApp();
  return rendered ? 0 : 1;
}
