// Sounds handed to a sound card's schedule ahead of the frames that fire them, on the virtual
// clock: a device with a line of its own (DSoundOutput::kOfflineCard), its passes pulled at
// their times, frames made every 16 ms and keys dispatched as they come. Every note must be
// heard once, on the sample of its reading plus the schedule delay, through a pause and a
// restart that cut the notes already handed over.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/app_globals.h"
#include "app/main_loop.h"
#include "app/window/messages.h"
#include "platform/dsound/dsound_control.h"
#include "platform/winmm/winmm.h"
#include "playback/playback_state.h"
#include "sound/sound_device.h"
#include "tests/app/isolated.h"
#include "tests/app/player_rig.h"
#include "tests/support/riff.h"

namespace {

constexpr std::size_t kPassFrames = 441;
constexpr DWORD kPassMs = 10;
constexpr DWORD kFrameMs = 16;
constexpr std::int16_t kClick = 20000;
constexpr int kNotes = 1000;

// One loud sample, then silence.
std::string ClickWave() {
  std::string samples = Le16(static_cast<std::uint16_t>(kClick));
  for (int i = 0; i < 99; ++i) samples += Le16(0);
  return Riff("WAVE", Chunk("fmt ", PcmFormatBody(1, 44100, 16)) + Chunk("data", samples));
}

// 240 BPM: measure 1 is the second from chart time 2000 on, a note every millisecond, so that
// every frame's reach ends on a note. Two sounds take turns, as one would restart too often.
std::string NoteChart() {
  std::string notes;
  for (int i = 0; i < kNotes / 2; ++i) notes += "0102";
  return "#BPM 240\n#WAV01 click.wav\n#WAV02 click.wav\n#00111:" + notes + "\n#00211:00\n";
}

// Frames at which the mix rises to a click.
std::vector<std::uint64_t> ClickFrames(const std::vector<std::int16_t>& mix) {
  std::vector<std::uint64_t> frames;
  for (std::size_t i = 0; i < mix.size() / 2; ++i) {
    if (mix[i * 2] >= kClick && (i == 0 || mix[i * 2 - 2] < kClick)) frames.push_back(i);
  }
  return frames;
}

// The program's loop and a sound card's passes, a millisecond at a time.
struct LiveRun {
  explicit LiveRun(PlayerRig& r) : rig(r) {}
  PlayerRig& rig;
  CFrameCounter counter;
  std::vector<std::int16_t> mix;
  DWORD lineMs = timeGetTime();  // the first pass's time: the device's line starts there
  DWORD nextPass = lineMs;
  DWORD nextFrame = lineMs;

  void Run(DWORD ms) {
    for (const DWORD end = timeGetTime() + ms; timeGetTime() != end; rig.AdvanceClock(1)) {
      if (timeGetTime() == nextPass) {
        std::vector<std::int16_t> pass(kPassFrames * 2);
        DSoundMixOffline(pass.data(), kPassFrames);
        mix.insert(mix.end(), pass.begin(), pass.end());
        nextPass += kPassMs;
      }
      if (timeGetTime() == nextFrame) {
        DrawFrame(&counter);
        nextFrame += kFrameMs;
      }
    }
  }
  // The frame of the line that a reading falls on, the delay later.
  std::uint64_t FrameFor(DWORD readingMs) const {
    return (static_cast<std::uint64_t>(readingMs + DSoundScheduleDelayMs(g_pDSound->pDS) - lineMs) * 441 + 5) / 10;
  }
  std::uint64_t FramesMixed() const { return mix.size() / 2; }
};

std::string Text(const std::vector<std::uint64_t>& frames) {
  std::string text;
  for (std::uint64_t f : frames) text += std::to_string(f) + " ";
  return text;
}

TEST(SoundHandOver, EachNoteIsHeardOnceOnItsSampleThroughAPauseAndARestart) {
  const std::string report = RunIsolated([](std::string& out) {
    PlayerRig rig;
    DSoundSetOutput(DSoundOutput::kOfflineCard);
    rig.Write("click.wav", ClickWave());
    g_nStartMeasure = 1;
    if (!rig.Start(rig.Write("notes.bme", NoteChart()))) return;
    LiveRun live(rig);
    live.Run(5);
    const int noteMs = g_pBarList[1].nTime;  // the first note's chart time; one a ms from there
    rig.Key(VK_RETURN);
    const DWORD playMs = timeGetTime() - (g_nSeekOffset - noteMs);  // reading of the first note
    live.Run(303);
    rig.Key(VK_SPACE);
    const int pausedAt = PlayerRig::ChartTimeNow() - noteMs;  // notes from here on wait
    const DWORD pauseMs = timeGetTime();
    live.Run(207);
    rig.Key(VK_SPACE);
    const DWORD pausedFor = timeGetTime() - pauseMs;
    live.Run(301);
    const std::uint64_t mixedAtRestart = live.FramesMixed();
    rig.Post(WM_REMOTE_SEEK, 1);
    const DWORD restartMs = timeGetTime() - (g_nSeekOffset - noteMs);
    live.Run(1200);

    std::vector<std::uint64_t> expected;
    for (int note = 0; note < kNotes; ++note) {
      const std::uint64_t frame = live.FrameFor(playMs + note + (note >= pausedAt ? pausedFor : 0));
      if (frame < mixedAtRestart) expected.push_back(frame);
    }
    for (int note = 0; note < kNotes; ++note) expected.push_back(live.FrameFor(restartMs + note));
    const std::vector<std::uint64_t> heard = ClickFrames(live.mix);
    out = heard == expected ? "as expected" : "heard " + Text(heard) + "\nexpected " + Text(expected);
  });
  EXPECT_EQ(report, "as expected");
}

}  // namespace
