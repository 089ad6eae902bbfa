// How long after a command the player's sound starts: from a key message (Space resuming a
// pause, Enter restarting) and from a hand-over's messages (-N1 -P: seek, play) arriving in the
// window's queue, to the first sample of the sound that follows in the mix, on SDL's disk
// driver (real time, real clock) and on the offline device (the virtual clock, 16 ms frames).
// The player runs in a child process of its own for each, as the program does: its loop passes
// message dispatch, frame, the wait for the frame's time and Present.
//
// On the disk driver the command arrives at any moment of the loop, mostly while it waits for
// its frame's time: a thread writes to a descriptor the queue waits on, whose reader posts it,
// and notes how far the device has mixed then; the time is counted from there. Offline it is
// posted between two passes of the loop.
//
// Reported: "latency_ms" (the mean; "max_ms" the longest) and "x_pass", that time as a
// multiple of one mix pass (10 ms). On a device a timed start takes effect the schedule delay
// (12 ms) after its reading, less what the device had mixed ahead of the clock when the command
// came (up to a pass), plus what it lags behind its line; a resume plays on at the delay too,
// so that paused sounds keep the chart's time. Offline a sound starts at the pull after the
// frame that fires it.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/app_globals.h"
#include "app/main_loop.h"
#include "app/shut_down.h"
#include "app/start_up.h"
#include "app/window/messages.h"
#include "platform/dsound/dsound_control.h"
#include "platform/kernel32/clock.h"
#include "platform/user32/message_queue_private.h"
#include "platform/user32/user32.h"
#include "platform/winmm/winmm.h"
#include "playback/playback_state.h"
#include "sound/sound_device.h"
#include "tests/support/riff.h"
#include "tests/support/temp_dir.h"
#include "video/screen.h"

namespace {

constexpr double kFramesPerMs = 44.1;
constexpr double kPassMs = 10.0;
constexpr int kLoud = 1000;

// A loud tone of two seconds, keysound 01 at the start of measure 1, 60 BPM (4 s a measure).
std::string ToneWave() {
  std::string samples;
  for (int i = 0; i < 88200; ++i) samples += Le16(static_cast<std::uint16_t>(i / 50 % 2 == 0 ? 12000 : -12000));
  return Riff("WAVE", Chunk("fmt ", PcmFormatBody(1, 44100, 16)) + Chunk("data", samples));
}
constexpr const char* kChart = "#BPM 60\n#WAV01 tone.wav\n#00111:01\n#00211:01\n";

enum class Command { kSpaceResume, kEnterRestart, kHandOver };
enum class Output { kDisk, kOffline };

struct Rig {
  Output output;
  std::string mixPath;
  std::vector<std::int16_t> pulled;  // offline: everything mixed so far
  CFrameCounter counter;

  void Pass() {
    int quit = 0;
    DispatchPendingMessages(&quit);
    DrawFrame(&counter);
    WaitForPresent(&quit);
    g_pDDraw->Present();
    if (output == Output::kOffline) {
      std::vector<std::int16_t> span(16 * 441 / 10 * 2);
      DSoundMixOffline(span.data(), span.size() / 2);
      pulled.insert(pulled.end(), span.begin(), span.end());
      PlatformClockAdvance(16);
    }
  }
  void Passes(int ms) {
    for (const std::uint32_t end = timeGetTime() + static_cast<std::uint32_t>(ms); static_cast<std::int32_t>(end - timeGetTime()) > 0;) Pass();
  }
  std::uint64_t FramesMixed() const {
    return output == Output::kOffline ? pulled.size() / 2 : DSoundFramesMixed(g_pDSound->pDS);
  }
  std::vector<std::int16_t> Mix() {
    if (output == Output::kOffline) return pulled;
    CleanupApp();  // closes the device, so the file is complete
    FILE* file = std::fopen(mixPath.c_str(), "rb");
    std::vector<std::int16_t> samples;
    std::int16_t sample;
    while (file != nullptr && std::fread(&sample, sizeof sample, 1, file) == 1) samples.push_back(sample);
    if (file != nullptr) std::fclose(file);
    return samples;
  }
};

void Post(Command command) {
  if (command == Command::kSpaceResume) PostMessageA(g_hWnd, WM_KEYDOWN, VK_SPACE, 0);
  if (command == Command::kEnterRestart) PostMessageA(g_hWnd, WM_KEYDOWN, VK_RETURN, 0);
  if (command == Command::kHandOver) {
    PostMessageA(g_hWnd, WM_REMOTE_SEEK, 1, 0);
    PostMessageA(g_hWnd, WM_REMOTE_PLAY, 0, 0);
  }
}

// A command that another thread brings at a moment of its choosing, as input or another
// process's message comes: through a pipe the queue waits on.
struct Arrival {
  int fds[2] = {-1, -1};
  Command command = Command::kSpaceResume;
  std::atomic<std::uint64_t> mixedAtArrival{0};

  static void Drain(void* context) {
    Arrival& arrival = *static_cast<Arrival*>(context);
    char byte;
    while (read(arrival.fds[0], &byte, 1) == 1) Post(arrival.command);
  }
  // Sends the command `afterMs` from now while the loop runs for `ms`.
  void During(Rig& rig, int afterMs, int ms) {
    std::thread sender([this, afterMs] {
      std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
      mixedAtArrival = DSoundFramesMixed(g_pDSound->pDS);
      if (write(fds[1], "c", 1) != 1) mixedAtArrival = ~std::uint64_t{0};
    });
    rig.Passes(ms);
    sender.join();
  }
};

// In the child: ms from the command's arrival to the first loud sample after it; < 0 on failure.
// `arrivalMs` places a disk driver's command that far into its wait.
double MeasureInChild(Output output, Command command, int arrivalMs) {
  TempDir dir;
  dir.Write("tone.wav", ToneWave());
  const std::string chart = dir.Write("song.bme", kChart).string();
  Rig rig{output, (dir.path() / "mix.raw").string(), {}, {}};
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", rig.mixPath.c_str(), 1);
  if (output == Output::kOffline) {
    PlatformClockUseVirtual(1000000);
    DSoundSetOutput(DSoundOutput::kOffline);
  }
  g_nStartMeasure = 1;
  g_bPlaying = command == Command::kSpaceResume ? 1 : 0;
  int exitCode = 0;
  if (!StartPlayer(chart.c_str(), -1, -1, &exitCode)) return -1;
  EnterMainLoop();
  rig.Passes(200);  // the tone sounds (Space), or the start waits (Enter, hand-over)
  if (command == Command::kSpaceResume) {
    PostMessageA(g_hWnd, WM_KEYDOWN, VK_SPACE, 0);
    rig.Passes(300);  // paused: silence
  }
  std::uint64_t atPost = rig.FramesMixed();
  if (output == Output::kOffline) {
    Post(command);
    rig.Passes(300);
  } else {
    Arrival arrival;
    arrival.command = command;
    if (pipe2(arrival.fds, O_NONBLOCK) != 0) return -1;
    QueueAddSource(arrival.fds[0], Arrival::Drain, &arrival);
    arrival.During(rig, arrivalMs, 300);
    QueueRemoveSource(arrival.fds[0]);
    atPost = arrival.mixedAtArrival;
  }
  const std::vector<std::int16_t> mix = rig.Mix();
  for (std::size_t frame = atPost; frame < mix.size() / 2; ++frame) {
    if (std::abs(mix[frame * 2]) > kLoud) return static_cast<double>(frame - atPost) / kFramesPerMs;
  }
  return -1;
}

void BM_CommandToSound(benchmark::State& state, Output output, Command command) {
  double total = 0;
  double longest = 0;
  int arrivalMs = 20;  // moves 3 ms on each time: the command comes at every point of a frame
  for (auto _ : state) {
    arrivalMs += 3;
    int pipes[2];
    if (pipe(pipes) != 0) return state.SkipWithError("no pipe");
    const pid_t child = fork();
    if (child == 0) {
      close(pipes[0]);
      const double ms = MeasureInChild(output, command, arrivalMs);
      _exit(write(pipes[1], &ms, sizeof ms) == sizeof ms ? 0 : 1);
    }
    close(pipes[1]);
    double ms = -1;
    if (read(pipes[0], &ms, sizeof ms) != sizeof ms) ms = -1;
    close(pipes[0]);
    waitpid(child, nullptr, 0);
    if (ms < 0) return state.SkipWithError("no sound after the command");
    total += ms;
    longest = std::max(longest, ms);
  }
  const double ms = total / static_cast<double>(state.iterations());
  state.counters["latency_ms"] = ms;
  state.counters["x_pass"] = ms / kPassMs;
  state.counters["max_ms"] = longest;
}

BENCHMARK_CAPTURE(BM_CommandToSound, disk_space_resume, Output::kDisk, Command::kSpaceResume)->Iterations(6)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CommandToSound, disk_enter_restart, Output::kDisk, Command::kEnterRestart)->Iterations(6)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CommandToSound, disk_hand_over, Output::kDisk, Command::kHandOver)->Iterations(6)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CommandToSound, offline_space_resume, Output::kOffline, Command::kSpaceResume)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CommandToSound, offline_enter_restart, Output::kOffline, Command::kEnterRestart)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CommandToSound, offline_hand_over, Output::kOffline, Command::kHandOver)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
