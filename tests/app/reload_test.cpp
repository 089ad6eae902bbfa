// Opening another chart through the dialog (a fake chooser): every sound and image released,
// also in the slots above 575, the new chart from g_nStartMeasure; Cancel resuming; a failed
// reload quitting before any frame; a cancelled dialog at start-up.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "app/app_globals.h"
#include "app/chart_watch.h"
#include "app/command_line.h"
#include "app/main_loop.h"
#include "app/win_main.h"
#include "app/window/messages.h"
#include "platform/dsound/dsound_control.h"
#include "sound/sound_buffer.h"
#include "chart/chart.h"
#include "platform/user32/user32_control.h"
#include "playback/playback_state.h"
#include "sound/sound_device.h"
#include "tests/app/fake_chooser.h"
#include "tests/app/isolated.h"
#include "tests/app/player_rig.h"
#include "tests/support/riff.h"
#include "tests/support/temp_dir.h"
#include "video/screen.h"

namespace {

// Which of the slots 01 and ZZ (1295) hold a sound and an image.
std::string Slots() {
  // Two letters per slot, sound before image: "SISI" means both slots are full, "----" that both
  // are empty, and "SI--" would mean that only the last slot was released.
  std::string held;
  for (int slot : {1, kObjectIdCount - 1}) {
    held += g_pDSound->pBuffer[slot] != nullptr ? "S" : "-";
    held += g_pDDraw->ImageInSlot(slot) != nullptr ? "I" : "-";
  }
  return held;
}

TEST(ReloadTest, ReloadReleasesEverySlotAndStartsFromTheStartMeasure) {
  const std::string report = RunIsolated([](std::string& out) {
    PlayerRig rig;
    // This chart names no sounds or images, so whatever a slot still holds after the reload was
    // left over from the first chart. Its two notes give the key count of 2, and its data up to
    // measure 3 makes measure 2 a valid place to start.
    const std::string quiet = rig.Write("quiet.bme", "#TITLE Quiet\n#00011:01\n#00311:01\n");
    FakeChooser chooser("echo '" + quiet + "'");
    rig.Start(WriteSoundChart(rig, "song.bme", "#TITLE Loud\n"));
    out += Slots();
    // Set after the first start, so that only the reload can act on it.
    g_nStartMeasure = 2;
    rig.Post(WM_SYSCOMMAND, kMenuCommandLoad);  // posts the double click, dispatched in the same pass
    out += " " + Slots() + " " + PlayerRig::Condition() + " " + std::to_string(g_nSeekOffset - g_pBarList[2].nTime);
    out += " [" + rig.Title() + "] " + std::to_string(g_nKeyCount);
  });
  EXPECT_EQ(report, "SISI ---- Playing -1 [-(no genre)- Quiet  [(no artist)] ] 2");
}

TEST(ReloadTest, ReloadingTheSameChartTwice) {
  const std::string report = RunIsolated([](std::string& out) {
    PlayerRig rig;
    const std::string song = WriteSoundChart(rig, "song.bme", "#TITLE Loud\n");
    FakeChooser chooser("echo '" + song + "'");
    rig.Start(song);
    g_nStartMeasure = 1;
    // The second pass reloads over slots that the first reload filled, and the run count of 2
    // shows that both double clicks really reached the dialog.
    for (int i = 0; i < 2; ++i) {
      rig.Post(WM_LBUTTONDBLCLK);
      out += Slots() + " " + std::to_string(g_nSeekOffset - g_pBarList[1].nTime) + " ";
    }
    out += std::to_string(chooser.Runs());
  });
  EXPECT_EQ(report, "SISI -1 SISI -1 2");
}

// A reload of the chart playing takes the values its #RANDOM lines took before, so the same
// branches play, and the title says which; another chart draws anew; -B fixes them all.
TEST(ReloadTest, AReloadKeepsTheRandomValuesOfTheSameChart) {
  const std::string report = RunIsolated([](std::string& out) {
    PlayerRig rig;
    const std::string random = "#RANDOM 1000000\n#IF 1\n#00111:01\n#ENDIF\n#00211:01\n";
    const std::string song = rig.Write("song.bme", "#TITLE Song\n" + random);
    const std::string other = rig.Write("other.bme", "#TITLE Other\n" + random);
    std::string path = song;
    FakeChooser chooser("cat '" + rig.Write("choice.txt", "") + "'");
    rig.Start(song);
    const int32_t first = g_pBMS->nRandomValues[0];
    const std::string title = rig.Title();
    out += title.substr(title.find("] ")) == "] #RANDOM " + std::to_string(first) + " " ? "titled " : title;
    for (const std::string& next : {song, other}) {
      rig.Write("choice.txt", next + "\n");
      rig.Post(WM_LBUTTONDBLCLK);
      out += g_pBMS->nRandomCount == 1 && g_pBMS->nRandomValues[0] == first ? "same " : "new ";
    }
    out += rig.log.text().find("CBMS::Load -> Random=" + std::to_string(first) + "\n") != std::string::npos
               ? "logged"
               : rig.log.text();
  });
  EXPECT_EQ(report, "titled same new logged");
}

TEST(ReloadTest, GivenRandomValuesHoldForEveryChart) {
  const std::string report = RunIsolated([](std::string& out) {
    PlayerRig rig;
    const std::string chart = "#RANDOM 2\n#IF 1\n#00111:01\n#ELSE\n#00112:01\n#00113:01\n#ENDIF\n";
    const std::string song = rig.Write("song.bme", chart);
    FakeChooser chooser("echo '" + rig.Write("other.bme", chart) + "'");
    int exitCode = 0;
    WindowPlace place;
    CWndFinder finder;
    ReadOptions("-B2", finder, &place, &exitCode);
    rig.Start(song);
    out += std::to_string(g_nKeyCount) + " ";
    rig.Post(WM_LBUTTONDBLCLK);
    out += std::to_string(g_nKeyCount) + " [" + rig.Title() + "]";
  });
  EXPECT_EQ(report, "2 2 [-(no genre)- (no title)  [(no artist)] #RANDOM 2 ]");
}

TEST(ReloadTest, CancelResumesAndKeepsTheChart) {
  const std::string report = RunIsolated([](std::string& out) {
    FakeChooser chooser("exit 1");
    PlayerRig rig;
    rig.Start(WriteSoundChart(rig, "song.bme", "#TITLE Loud\n"));
    rig.Key(VK_RETURN);
    // The clock moves to a point inside the chart, so a restart instead of a resume would show as
    // a difference other than 0 below.
    rig.AdvanceClock(700);
    const CBMS* chart = g_pBMS;
    const int before = PlayerRig::ChartTimeNow();
    rig.Post(WM_LBUTTONDBLCLK);
    out += PlayerRig::Condition() + (g_pBMS == chart ? " same chart " : " new chart ") + Slots();
    out += " " + std::to_string(PlayerRig::ChartTimeNow() - before) + " [" + rig.Title() + "]";
  });
  EXPECT_EQ(report, "Playing same chart SISI 0 [-(no genre)- Loud  [(no artist)] ]");
}

struct FailedReload {
  const char* name;
  const char* chart;  // written as bad.bme unless null (the file is then missing)
  const char* caption;
};

TEST(ReloadTest, FailedReloadQuitsBeforeAnyFrame) {
  // The second chart can be read but not compiled, as its only data is in measure 0. A reload
  // reports that as FileCompileError!, while start-up uses the caption CompileError! for the same
  // text.
  const FailedReload kCases[] = {{"missing", nullptr, "FileLoadError!"}, {"too short", "#00011:01\n", "FileCompileError!"}};
  for (const FailedReload& c : kCases) {
    const std::string report = RunIsolated([&](std::string& out) {
      PlayerRig rig;
      const std::string bad = c.chart != nullptr ? rig.Write("bad.bme", c.chart) : rig.dir.path().string() + "/bad.bme";
      FakeChooser chooser("echo '" + bad + "'");
      // The handler runs while the box shows, so the key count of 0 it records means the old
      // chart's count is already gone by then.
      rig.onBox = [&](const ShownBox& box) {
        out += box.caption + (box.text == bad ? " path " : " other text ") + std::to_string(g_nKeyCount) + " ";
      };
      rig.Start(WriteSoundChart(rig, "song.bme", ""));
      // The corner is worked out while the window is still there, since the main loop below ends
      // with the player released.
      RECT client;
      GetClientRect(g_hWnd, &client);
      POINT corner = {0, 0};
      ClientToScreen(g_hWnd, &corner);
      // Posted straight to the queue and not through the rig, so that RunMainLoop itself
      // dispatches the double click and then has to notice the failed reload before it draws.
      PostMessageA(g_hWnd, WM_LBUTTONDBLCLK, 0, 0);
      out += "exit " + std::to_string(RunMainLoop());
      // The background picture was never presented: no frame reached the screen.
      out += UserScreenPixel(corner.x + 200, corner.y + 200) == 0 ? ", no frame" : ", a frame";
      out += g_pBMS == nullptr && g_pDSound == nullptr ? ", released" : ", kept";
    });
    EXPECT_EQ(report, std::string(c.caption) + " path 0 exit 0, no frame, released") << c.name;
  }
}

TEST(ReloadTest, CancelledDialogAtStartUp) {
  const std::string report = RunIsolated([](std::string& out) {
    FakeChooser chooser("exit 1");
    PlayerRig rig;
    // WinMain takes a writable char pointer, which data() of a non-const string gives. The one
    // chooser run in the report shows that this argument alone does not stand in for a chart path.
    std::string line = "-N3";
    out = "exit " + std::to_string(WinMain(nullptr, nullptr, line.data(), 0));
    out += " runs " + std::to_string(chooser.Runs());
    out += g_hWnd == nullptr ? " no window" : " a window";
  });
  EXPECT_EQ(report, "exit -1 runs 1 no window");
}

TEST(ReloadTest, DialogChoiceAtStartUp) {
  const std::string report = RunIsolated([](std::string& out) {
    PlayerRig rig;
    const std::string song = WriteSoundChart(rig, "song.bme", "#TITLE Chosen\n");
    FakeChooser chooser("echo '" + song + "'");
    // The quit has to be posted before WinMain, which would otherwise stay in its loop and not
    // return to the test.
    PostQuitMessage(0);  // the main loop ends at its first pass
    std::string line = "";
    out = "exit " + std::to_string(WinMain(nullptr, nullptr, line.data(), 0));
    out += " [" + rig.Title() + "]";
  });
  EXPECT_EQ(report, "exit 0 [-(no genre)- Chosen  [(no artist)] ]");
}

// The key lane and measure of every key record, as "11@1 13@2".
std::string KeyNotes() {
  std::string notes;
  for (int i = 0; i < g_nKeyCount; ++i) {
    notes += (notes.empty() ? "" : " ") + std::to_string(g_pKeyList[i].nChannel - 0x10 + 10) + "@" +
             std::to_string(g_pKeyList[i].nMeasure);
  }
  return notes;
}

// A command that plays or seeks finds the chart's file saved (or replaced by a rename) since
// it was loaded and reloads it first, keeping the start measure and the scroll speed; with the
// file unchanged, or for a command that neither plays nor seeks, the chart stays.
TEST(ReloadTest, RemoteCommandsReloadAChartSavedSinceItLoaded) {
  const std::string report = RunIsolated([](std::string& out) {
    PlayerRig rig;
    const std::string song = WriteSoundChart(rig, "song.bme", "#TITLE Before\n", 3);
    rig.Start(song);
    g_fScrollScale = 2.5f;
    // A reload sets the chart's title again: a title of the test's own shows whether one came.
    const auto mark = [] { SetWindowTextA(g_hWnd, "marked"); };
    const auto look = [&] {
      out += "[" + rig.Title() + "] " + KeyNotes() + " from " + std::to_string(g_nStartMeasure) + " " +
             PlayerRig::Condition() + (g_fScrollScale == 2.5f ? "; " : " speed lost; ");
    };
    mark();
    rig.Post(WM_REMOTE_SEEK, 1);
    rig.Post(WM_REMOTE_PLAY);
    rig.Post(WM_REMOTE_RESTART);
    out += rig.Title() + "; ";

    rig.Write("song.bme", "#TITLE After\n#WAV01 long.wav\n#00111:01\n#00213:01\n");
    rig.Post(WM_REMOTE_STOP);
    rig.Post(WM_REMOTE_SPEED, 250);
    out += rig.Title() + " after stop and speed; ";
    rig.Post(WM_REMOTE_PLAY);
    look();

    rig.Write("song.new", "#TITLE Renamed\n#00112:01\n#00214:01\n#00311:01\n");
    std::rename(rig.dir.path().string().append("/song.new").c_str(), song.c_str());
    rig.Post(WM_REMOTE_SEEK, 2);
    look();
    mark();
    rig.Post(WM_REMOTE_RESTART);
    out += rig.Title() + " " + std::to_string(rig.boxes.size()) + " boxes";
  });
  EXPECT_EQ(report,
            "marked; marked after stop and speed; [-(no genre)- After  [(no artist)] ] 11@1 13@2 from 1 Playing; "
            "[-(no genre)- Renamed  [(no artist)] ] 12@1 14@2 11@3 from 2 Playing; marked 0 boxes");
}

// A chart saved broken: the reload's box and the quit request, and the command not obeyed.
TEST(ReloadTest, AChartSavedBrokenEndsAsAFailedReload) {
  const std::string report = RunIsolated([](std::string& out) {
    PlayerRig rig;
    const std::string song = WriteSoundChart(rig, "song.bme", "#TITLE Before\n");
    rig.onBox = [&](const ShownBox& box) { out += box.caption + (box.text == song ? " path; " : " other; "); };
    rig.Start(song);
    rig.Write("song.bme", "#00011:01\n");
    out += rig.Post(WM_REMOTE_SEEK, 1) ? "goes on" : "quits";
    out += " from " + std::to_string(g_nStartMeasure);
  });
  EXPECT_EQ(report, "FileCompileError! path; quits from -1");
}

void SendChartPath(const std::string& path) {
  COPYDATASTRUCT data{kChartPathCopyTag, static_cast<DWORD>(path.size()), const_cast<char*>(path.data())};
  SendMessageA(g_hWnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
}

// Random values handed over (a second start's -B) reload the chart with them; a text that does
// not read as values changes nothing.
TEST(ReloadTest, HandedOverRandomValuesReloadTheChartWithThem) {
  const std::string report = RunIsolated([](std::string& out) {
    PlayerRig rig;
    rig.Start(rig.Write("song.bme", "#RANDOM 9\n#IF 1\n#00111:01\n#ENDIF\n#00211:01\n"));
    for (const std::string& text : {std::string("7"), std::string("x"), std::string("3\0", 2)}) {
      COPYDATASTRUCT data{kRandomValuesCopyTag, static_cast<DWORD>(text.size()), const_cast<char*>(text.data())};
      SendMessageA(g_hWnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
      out += rig.Title().substr(rig.Title().find("] ") + 2) + "; ";
    }
    out += std::to_string(g_pBMS->nRandomValues[0]) + " " + PlayerRig::Condition();
    out += rig.log.text().find("WndProc -> RandomValuesRefused\n") != std::string::npos ? " refused" : "";
  });
  EXPECT_EQ(report, "#RANDOM 7 ; #RANDOM 7 ; #RANDOM 7 ; 7 Playing refused");
}

// A chart path handed over opens that chart, unless it names the file already loaded however it
// is spelt; a path that cannot be a chart path, or any while remote commands are locked out,
// changes nothing.
TEST(ReloadTest, AHandedOverPathOpensAnotherChart) {
  const std::string report = RunIsolated([](std::string& out) {
    PlayerRig rig;
    const std::string song = WriteSoundChart(rig, "song.bme", "#TITLE First\n");
    const std::string other = rig.Write("other.bme", "#TITLE Other\n#00111:01\n");
    rig.Start(song);
    g_nStartMeasure = 1;
    const auto send = [&](const std::string& path) {
      SetWindowTextA(g_hWnd, "marked");
      SendChartPath(path);
      out += rig.Title() + "; ";
    };
    send(rig.dir.path().string() + "/./SONG.BME");
    send(std::string(kChartPathBytes, 'x'));
    send(std::string("/tmp\0/x", 8));
    send(other);
    g_bIgnoreRemote = 1;
    send(song);
    out += std::to_string(g_nStartMeasure) + " " + PlayerRig::Condition();
  });
  EXPECT_EQ(report, "marked; marked; marked; -(no genre)- Other  [(no artist)] ; marked; 1 Playing");
}

// Watch mode: a save of the chart (in place, renamed over it, or deleted and written anew)
// reloads it once the folder is quiet, and it plays from the start measure; another file of the
// folder, or a look with nothing new, changes nothing.
TEST(ReloadTest, WatchModeReloadsTheChartWhenItIsSaved) {
  const std::string report = RunIsolated([](std::string& out) {
    PlayerRig rig;
    const std::string song = WriteSoundChart(rig, "song.bme", "#TITLE First\n");
    TurnOnChartWatch();
    rig.Start(song);
    g_nStartMeasure = 1;
    const auto look = [&](const char* what) {
      SetWindowTextA(g_hWnd, "marked");
      // The folder's events come at once (a margin of real time), then it has to stay quiet.
      for (int i = 0; i < 20 && rig.Title() == "marked"; ++i) {
        WatchChart(g_hWnd);
        rig.AdvanceClock(60);
        if (rig.Title() == "marked") usleep(10000);
      }
      out += std::string(what) + ": " + rig.Title() + "; ";
    };
    look("nothing");
    rig.Write("notes.txt", "not the chart");
    look("another file");
    rig.Write("song.bme", "#TITLE Saved\n#00111:01\n#00211:01\n");
    look("saved");
    out += std::to_string(g_nSeekOffset - g_pBarList[1].nTime) + " " + PlayerRig::Condition() + "; ";
    rig.Write("song.tmp", "#TITLE Renamed\n#00111:01\n#00211:01\n");
    std::rename(rig.dir.path().string().append("/song.tmp").c_str(), song.c_str());
    look("renamed over");
    // A save that deletes the chart and writes it anew: nothing is read before the folder settles.
    std::filesystem::remove(song);
    WatchChart(g_hWnd);
    rig.Write("song.bme", "#00011:01\n");  // as far as the editor has got: no chart yet
    WatchChart(g_hWnd);
    rig.Write("song.bme", "#TITLE Written anew\n#00111:01\n#00211:01\n");
    look("deleted and written anew");
    out += std::to_string(rig.boxes.size()) + " boxes";
  });
  EXPECT_EQ(report,
            "nothing: marked; another file: marked; saved: -(no genre)- Saved  [(no artist)] ; -1 Playing; "
            "renamed over: -(no genre)- Renamed  [(no artist)] ; "
            "deleted and written anew: -(no genre)- Written anew  [(no artist)] ; 0 boxes");
}

// A 22,050 Hz 16-bit mono WAV of `frames` samples of `value`: rewritten with another value it
// keeps its size.
std::string FlatWav(int frames, int value) {
  std::string samples;
  for (int i = 0; i < frames; ++i) samples += Le16(static_cast<std::uint16_t>(value));
  return Riff("WAVE", Chunk("fmt ", PcmFormatBody(1, 22050, 16)) + Chunk("data", samples));
}

// A 24-bit BMP file of 4 × 4 pixels of one grey `shade`: rewritten with another it keeps its size.
std::string FlatBmp(char shade) {
  std::string file = "BM";
  for (std::uint32_t field : {14u + 40u + 48u, 0u, 54u, 40u, 4u, 4u}) file += Le32(field);
  file += Le16(1) + Le16(24) + std::string(24, '\0') + std::string(48, shade);
  return file;
}

// The bytes of the image in a slot; "-" for an empty slot.
std::string ImageBytes(int slot) {
  const CDIB* image = g_pDDraw->ImageInSlot(slot);
  return image == nullptr ? "-" : std::string(reinterpret_cast<const char*>(image->pData), image->nSize);
}

// The bytes of the sound in a slot, hashed; "-" for an empty slot.
std::string SlotBytes(int slot) {
  const CDSBuffer* sound = g_pDSound->pBuffer[slot];
  const BYTE* bytes = nullptr;
  DWORD size = 0;
  if (sound == nullptr || sound->pDSB == nullptr || DSoundReadBufferBytes(sound->pDSB, &bytes, &size) != DS_OK) {
    return "-";
  }
  return std::to_string(std::hash<std::string>()(std::string(reinterpret_cast<const char*>(bytes), size)));
}

// A chart saved again with its sounds and images as they were, but one: the reload keeps the
// decoded sound and the image of each unchanged file (kept.wav and kept.bmp are rewritten behind
// the reload's back with their sizes and times, so a decode would show their new bytes) and reads
// the changed ones again, with the slots' bytes and the log lines of a fresh load of the same
// files.
TEST(ReloadTest, AReloadKeepsTheDecodedSoundsAndImagesOfUnchangedFiles) {
  TempDir dir;
  const std::filesystem::path kept = dir.Write("kept.wav", FlatWav(2000, 1000));
  const std::filesystem::path keptImage = dir.Write("kept.bmp", FlatBmp('a'));
  dir.Write("changed.wav", FlatWav(2000, 2000));
  dir.Write("changed.bmp", FlatBmp('b'));
  dir.Write("broken.wav", "not a sound file, which each load logs");
  dir.Write("broken.bmp", "BM, but no image, which each load logs");
  constexpr const char* kSounds =
      "#WAV01 kept.wav\n#WAV02 changed.wav\n#WAV03 KEPT.WAV\n#WAV04 broken.wav\n#WAV05 gone.wav\n"
      "#BMP01 kept.bmp\n#BMP02 changed.bmp\n#BMP03 KEPT.BMP\n#BMP04 broken.bmp\n#BMP05 gone.bmp\n";
  const std::string chart = dir.Write("song.bme", kSounds + std::string("#00111:0102\n#00211:030405\n")).string();
  const auto describe = [](std::string& out, const std::string& log) {
    out += SlotBytes(1) + " " + SlotBytes(2) + " " + SlotBytes(3) + "\n" + log + ImageBytes(2) + "\n";
  };
  std::string keptBefore;
  const std::string reloaded = RunIsolated([&](std::string& out) {
    PlayerRig rig;
    rig.Start(chart);
    const std::string original = SlotBytes(1);
    const std::string originalImage = ImageBytes(1);
    for (const auto& [path, bytes] : {std::pair{kept, FlatWav(2000, 3000)}, std::pair{keptImage, FlatBmp('c')}}) {
      const auto time = std::filesystem::last_write_time(path);
      dir.Write(path.filename().string(), bytes);
      std::filesystem::last_write_time(path, time);
    }
    dir.Write("changed.wav", FlatWav(2500, 4000));
    dir.Write("changed.bmp", FlatBmp('d'));
    dir.Write("song.bme", kSounds + std::string("#00111:01\n#00212:02030405\n"));
    rig.log.clear();
    rig.Post(WM_REMOTE_SEEK, 1);
    out += SlotBytes(1) == original && SlotBytes(3) == original ? "kept " : "decoded again ";
    describe(out, rig.log.text());
    out += ImageBytes(1) == originalImage && ImageBytes(3) == originalImage ? "images kept" : "images read again";
  });
  const std::string fresh = RunIsolated([&](std::string& out) {
    PlayerRig rig;
    rig.Start(rig.Write("empty.bme", "#00111:00\n"));
    rig.log.clear();
    SendChartPath(chart);
    out += "kept ";
    describe(out, rig.log.text());
    out += "images kept";
  });
  // The fresh load reads kept.wav's new bytes; the rest is the same.
  const auto withoutKept = [](std::string text) {
    const std::size_t first = text.find(' '), second = text.find(' ', first + 1);
    const std::size_t third = text.find(' ', second + 1), end = text.find('\n');
    return text.substr(0, first) + text.substr(second, third - second) + text.substr(end);
  };
  EXPECT_EQ(reloaded.substr(0, 5), "kept ") << reloaded;
  EXPECT_EQ(withoutKept(reloaded), withoutKept(fresh));
  EXPECT_NE(fresh.find("WAVE not found"), std::string::npos) << "the log lines compared: " << fresh;
  EXPECT_NE(fresh.find("broken.bmp FormatError"), std::string::npos) << "the log lines compared: " << fresh;
}

}  // namespace
