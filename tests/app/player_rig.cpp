/*
 * Drives the player inside the test process through its globals and message queue. The constructor
 * sets up the clock, sound and message box listener, so it must run before Start, and Start before
 * Post or Title, which address the main window. The condition and chart time helpers work directly
 * on the global playback state, so rigs cannot be used side by side.
 */
#include "tests/app/player_rig.h"

#include "app/app_globals.h"
#include "app/main_loop.h"
#include "app/start_up.h"
#include "platform/dsound/dsound_control.h"
#include "platform/kernel32/clock.h"
#include "platform/user32/user32_control.h"
#include "playback/playback_state.h"
#include "tests/gdi32/bmp_builder.h"
#include "tests/support/riff.h"

namespace {
// Not zero, because a pause tick of zero means no pause: "Paused" set at time 0 would read back as
// "Waiting".
constexpr std::uint32_t kClockStartMs = 1000000;
}  // namespace

PlayerRig::PlayerRig() {
  PlatformClockUseVirtual(kClockStartMs);
  DSoundSetOutput(DSoundOutput::kOffline);
  SetMessageBoxListener(&PlayerRig::Listen, this);
}

// The listener holds this rig's address, so it must not outlive the rig.
PlayerRig::~PlayerRig() { SetMessageBoxListener(nullptr, nullptr); }

void PlayerRig::Listen(HWND owner, const char* text, const char* caption, UINT type, void* self) {
  PlayerRig& rig = *static_cast<PlayerRig*>(self);
  // The box is stored before the callback runs, and the callback's reference into the vector holds
  // only until another box is added.
  rig.boxes.push_back(ShownBox{owner, text, caption, type});
  if (rig.onBox) rig.onBox(rig.boxes.back());
}

std::string PlayerRig::Write(const std::string& name, const std::string& bytes) const {
  return dir.Write(name, bytes).string();
}

bool PlayerRig::Start(const std::string& chartPath, int x, int y) {
  return StartPlayer(chartPath.c_str(), x, y, &exitCode);
}

bool PlayerRig::Post(UINT message, WPARAM wParam, LPARAM lParam) {
  PostMessageA(g_hWnd, message, wParam, lParam);
  return Dispatch();
}

bool PlayerRig::Dispatch() {
  int quitCode = 0;
  return !DispatchPendingMessages(&quitCode);
}

void PlayerRig::AdvanceClock(unsigned ms) const { PlatformClockAdvance(ms); }

std::string PlayerRig::Condition() {
  struct Named {
    const char* name;
    int playing;
    int paused;
    bool pauseTick;
  };
  static const Named kConditions[] = {{"Waiting", 0, 1, false}, {"Playing", 1, 0, false}, {"Paused", 0, 1, true},
                                      {"Held", 0, 0, true},     {"Ended", 1, 1, false}};
  for (const Named& c : kConditions) {
    if (g_bPlaying == c.playing && g_bPaused == c.paused && (g_nPauseTick != 0) == c.pauseTick) return c.name;
  }
  return std::to_string(g_bPlaying) + "/" + std::to_string(g_bPaused) + "/" + std::to_string(g_nPauseTick);
}

void PlayerRig::SetCondition(const std::string& condition) {
  const std::uint32_t now = PlatformClockNowMs();
  g_bPlaying = condition == "Playing" || condition == "Ended" ? 1 : 0;
  g_bPaused = condition == "Waiting" || condition == "Paused" || condition == "Ended" ? 1 : 0;
  g_nPauseTick = condition == "Paused" || condition == "Held" ? now : 0;
}

int PlayerRig::ChartTimeNow() {
  // With a seek offset of 4000 and 250 ms since the start tick this gives 4250.
  return g_nSeekOffset + static_cast<int>(PlatformClockNowMs() - g_nStartTick);
}

std::string PlayerRig::Title() const {
  char text[256] = "";
  GetWindowTextA(g_hWnd, text, sizeof text);
  return text;
}

std::string TestWav(int ms) {
  // The product must fit an int, which holds up to 48695 ms; 20000 ms gives 882000 frames.
  const int frames = 44100 * ms / 1000;
  std::string samples;
  for (int i = 0; i < frames; ++i) samples += Le16(static_cast<std::uint16_t>((i % 100) * 200));
  return Riff("WAVE", Chunk("fmt ", PcmFormatBody(1, 44100, 16)) + Chunk("data", samples));
}

std::string WriteSoundChart(const PlayerRig& rig, const std::string& name, const std::string& header, int measures) {
  rig.Write("long.wav", TestWav(20000));
  rig.Write("picture.bmp", BuildBmp(Gradient(16, 16), BmpLayout{}));
  std::string chart = header + "#WAV01 long.wav\n#WAVZZ long.wav\n#BMP01 picture.bmp\n#BMPZZ picture.bmp\n";
  chart += "#00001:01ZZ\n#00004:01ZZ\n";
  // The padding makes a three-digit measure number, 4 as "004" and 12 as "012", which works for up
  // to 100 measures.
  for (int m = 0; m < measures; ++m) chart += "#" + std::string(m < 10 ? "00" : "0") + std::to_string(m) + "11:01\n";
  return rig.Write(name, chart);
}
