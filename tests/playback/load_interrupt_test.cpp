// A console control event (a signal telling the program to end) that comes while a chart loads:
// the load stops before its next file and fails, the files after it stay unloaded, and the
// event then reaches its handler as usual.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstring>
#include <string>

#include "platform/kernel32/console_control.h"
#include "platform/kernel32/kernel32.h"
#include "tests/gdi32/bmp_builder.h"
#include "tests/playback/playback_rig.h"
#include "tests/support/riff.h"

namespace {

int g_events = 0;

BOOL CountEvent(DWORD) {
  ++g_events;
  return TRUE;
}

// Keeps the log and sends the process SIGTERM at the first line that names `trigger`.
struct SignalAtLine {
  const char* trigger;
  std::string log;

  static void Listen(const char* text, void* context) {
    auto* self = static_cast<SignalAtLine*>(context);
    self->log += text;
    if (self->trigger != nullptr && std::strstr(text, self->trigger) != nullptr) {
      self->trigger = nullptr;
      raise(SIGTERM);
    }
  }
};

class LoadInterrupt : public PlaybackRig {
 protected:
  void SetUp() override {
    PlaybackRig::SetUp();
    ASSERT_TRUE(SetConsoleCtrlHandler(CountEvent, TRUE));
    const std::string wav = Riff("WAVE", Chunk("fmt ", PcmFormatBody(1, 44100, 16)) + Chunk("data", std::string(800, 'x')));
    for (const char* name : {"a.wav", "b.wav"}) Write(name, wav);
    for (const char* name : {"a.bmp", "b.bmp"}) Write(name, BuildBmp(Gradient(4, 4), BmpLayout{}));
  }
  void TearDown() override {
    SetConsoleCtrlHandler(CountEvent, FALSE);
    PlaybackRig::TearDown();
  }
};

constexpr char kChart[] =
    "#BMP01 a.bmp\n#BMP02 gone.bmp\n#BMP03 b.bmp\n#WAV01 a.wav\n#WAV02 gone.wav\n#WAV03 b.wav\n"
    "#00111:010203\n#00104:010203\n";

TEST_F(LoadInterrupt, AnEventStopsTheLoadBeforeItsNextFile) {
  struct Case {
    const char* what;
    const char* trigger;   // the log line after which the signal comes; null: before the load
    bool imagesAfterIt;    // whether image 3 and the sounds come after the signal
  };
  const Case cases[] = {
      {"before the load", nullptr, true},
      {"after a missing image", "gone.bmp", true},
      {"after a missing sound", "gone.wav", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Stop();  // empty slots for each case
    ASSERT_TRUE(Start());
    g_events = 0;
    if (c.trigger == nullptr) raise(SIGTERM);
    SignalAtLine listener{c.trigger, {}};
    SetDebugListener(&SignalAtLine::Listen, &listener);
    EXPECT_FALSE(LoadChart(kChart));
    SetDebugListener(nullptr, nullptr);
    EXPECT_NE(listener.log.find("CBMS::Load -> LoadError="), std::string::npos) << listener.log;
    EXPECT_EQ(screen->ImageInSlot(3) == nullptr, c.imagesAfterIt);
    EXPECT_EQ(sound->pBuffer[3], nullptr) << "the last sound is never loaded";
    EXPECT_EQ(g_events, 0) << "the load delivers nothing itself";
    EXPECT_TRUE(ConsoleCtrlEventWaiting());
    DeliverConsoleCtrlEvents();
    EXPECT_EQ(g_events, 1);
    EXPECT_FALSE(ConsoleCtrlEventWaiting());
    ASSERT_TRUE(LoadChart(kChart)) << "once delivered, the same chart loads";
    EXPECT_NE(screen->ImageInSlot(3), nullptr);
    ASSERT_NE(sound->pBuffer[3], nullptr);
    EXPECT_NE(sound->pBuffer[3]->pDSB, nullptr);
  }
}

}  // namespace
