// What presenting one 452 × 280 frame costs on an X display without a GPU (an Xvfb of the
// benchmark's own, whose GL is Mesa's llvmpipe), by each way SDL offers to put a picture in a
// window:
//   gl              a streaming texture drawn by SDL's GL renderer (what a GPU machine uses);
//   software        the same calls on SDL's software renderer, with the window's picture sent
//                   as an X image rather than through GL (what the program uses here);
//   window_surface  the picture copied straight into the window's surface, no renderer.
// Each reports the processor time per frame of this process (all its threads: llvmpipe draws
// on several) and of the X server, and their sum as "x_memcpy", a multiple of one memcpy of the
// frame measured in the same run. Arguments: the enlargement (1 or 2).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "bench/frame_memcpy_baseline.h"
#include "tests/video/xvfb.h"

namespace {

constexpr int kFrameWidth = 452;
constexpr int kFrameHeight = 280;

double g_memcpyNsPerFrame = 0;  // set by the baseline, which runs first
pid_t g_serverPid = -1;

double ProcessCpuNs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e9 + t.tv_nsec;
}

// The X server's processor time so far, from /proc.
double ServerCpuNs() {
  const std::string path = "/proc/" + std::to_string(g_serverPid) + "/stat";
  FILE* file = std::fopen(path.c_str(), "r");
  if (file == nullptr) return 0;
  unsigned long user = 0, system = 0;
  const int got = std::fscanf(file, "%*d %*s %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &user, &system);
  std::fclose(file);
  return got == 2 ? static_cast<double>(user + system) * 1e9 / static_cast<double>(sysconf(_SC_CLK_TCK)) : 0;
}

void BM_MemcpyFrame(benchmark::State& state) { g_memcpyNsPerFrame = FrameMemcpyNs(state); }

// A frame that changes every time, as playback's do.
void DrawPicture(std::vector<std::uint32_t>& pixels, int frame) {
  for (int y = 0; y < kFrameHeight; ++y) {
    for (int x = 0; x < kFrameWidth; ++x) {
      pixels[y * kFrameWidth + x] = static_cast<std::uint32_t>((x + frame) << 16 | (y + frame) << 8 | (x ^ y));
    }
  }
}

enum class Path { kGl, kSoftware, kWindowSurface };

struct Window {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  SDL_Surface* picture = nullptr;  // the frame as an SDL surface, for the window-surface path
};

Window Open(Path path, int scale, std::vector<std::uint32_t>& pixels) {
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, path == Path::kGl ? "opengl" : "software");
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  Window w;
  w.window = SDL_CreateWindow("present", 0, 0, kFrameWidth * scale, kFrameHeight * scale, SDL_WINDOW_SHOWN);
  if (path == Path::kWindowSurface) {
    w.picture = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), kFrameWidth, kFrameHeight, 32, kFrameWidth * 4,
                                                   SDL_PIXELFORMAT_RGB888);
    return w;
  }
  w.renderer = SDL_CreateRenderer(w.window, -1, 0);
  w.texture = SDL_CreateTexture(w.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, kFrameWidth,
                                kFrameHeight);
  return w;
}

void Close(Window& w) {
  if (w.picture != nullptr) SDL_FreeSurface(w.picture);
  if (w.texture != nullptr) SDL_DestroyTexture(w.texture);
  if (w.renderer != nullptr) SDL_DestroyRenderer(w.renderer);
  SDL_DestroyWindow(w.window);
}

void Present(Window& w, const std::vector<std::uint32_t>& pixels) {
  if (w.picture != nullptr) {
    SDL_BlitScaled(w.picture, nullptr, SDL_GetWindowSurface(w.window), nullptr);
    SDL_UpdateWindowSurface(w.window);
    return;
  }
  SDL_UpdateTexture(w.texture, nullptr, pixels.data(), kFrameWidth * 4);
  SDL_RenderClear(w.renderer);
  SDL_RenderCopy(w.renderer, w.texture, nullptr, nullptr);
  SDL_RenderPresent(w.renderer);
}

void BM_Present(benchmark::State& state, Path path) {
  std::vector<std::uint32_t> pixels(kFrameWidth * kFrameHeight);
  Window w = Open(path, static_cast<int>(state.range(0)), pixels);
  if (w.window == nullptr || (path != Path::kWindowSurface && w.texture == nullptr)) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  int frame = 0;
  DrawPicture(pixels, frame);
  Present(w, pixels);  // the first frame sets up what later ones reuse; timed apart below
  const double cpuStart = ProcessCpuNs(), serverStart = ServerCpuNs();
  for (auto _ : state) {
    DrawPicture(pixels, ++frame);
    Present(w, pixels);
  }
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
  }
  const double frames = static_cast<double>(state.iterations());
  const double cpuNs = (ProcessCpuNs() - cpuStart) / frames, serverNs = (ServerCpuNs() - serverStart) / frames;
  state.counters["cpu_us"] = cpuNs / 1000;
  state.counters["server_us"] = serverNs / 1000;
  if (g_memcpyNsPerFrame > 0) state.counters["x_memcpy"] = (cpuNs + serverNs) / g_memcpyNsPerFrame;
  Close(w);
}

BENCHMARK(BM_MemcpyFrame);
BENCHMARK_CAPTURE(BM_Present, gl, Path::kGl)->Arg(1)->Arg(2)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_Present, software, Path::kSoftware)->Arg(1)->Arg(2)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_Present, window_surface, Path::kWindowSurface)->Arg(1)->Arg(2)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  Xvfb server(1024, 768);
  if (server.display().empty()) {
    std::fprintf(stderr, "present_bench: Xvfb could not start\n");
    return 1;
  }
  g_serverPid = server.pid();
  setenv("DISPLAY", server.display().c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "present_bench: %s\n", SDL_GetError());
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  SDL_Quit();
  return 0;
}
