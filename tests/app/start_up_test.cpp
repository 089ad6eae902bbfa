// Start-up: what a ready player holds, and each failing step's box, caption and exit code,
// with the window procedure fed messages while the box shows (objects may not exist yet).
#include <gtest/gtest.h>

#include <string>

#include "app/app_globals.h"
#include "app/start_up.h"
#include "app/win_main.h"
#include "app/window/messages.h"
#include "chart/chart.h"
#include "platform/ddraw/ddraw_control.h"
#include "platform/dsound/dsound_control.h"
#include "platform/user32/user32_control.h"
#include "playback/playback_state.h"
#include "sound/sound_device.h"
#include "tests/app/isolated.h"
#include "tests/app/player_rig.h"
#include "tests/support/chart_text_samples.h"
#include "tests/support/child_program.h"
#include "tests/support/riff.h"
#include "tests/support/temp_dir.h"
#include "video/screen.h"

namespace {

// The sign bit is set, so the code counts as a failure in HRESULT terms; the cast is needed
// because the literal does not fit a signed 32-bit value. Both the sound and the screen case
// inject this code.
constexpr HRESULT kFailure = static_cast<HRESULT>(0x80004005);  // E_FAIL

// Everything checked goes into one report string, compared once, so a mismatch shows the whole
// state of the player beside the expected one.
TEST(StartUpTest, ReadyPlayer) {
  const std::string report = RunIsolated([](std::string& out) {
    PlayerRig rig;
    // Set before Start, since the seek figure below is measured against measure 1.
    g_nStartMeasure = 1;
    const std::string chart = WriteSoundChart(rig, "song.bme", "#GENRE Trance\n#TITLE Song\n#ARTIST Someone\n");
    out += rig.Start(chart) ? "ready" : "not ready";
    out += " exit " + std::to_string(rig.exitCode) + " boxes " + std::to_string(rig.boxes.size());
    out += " title [" + rig.Title() + "]";
    // A single null surface turns this false for good, so the report says that some part is
    // missing but not which.
    bool parts = true;
    for (int part : {kPartSprites, kPartBackground, kPartBaseLayer, kPartPoorLayer, kPartOverlayLayer}) {
      parts = parts && g_pDDraw->pPart[part] != nullptr;
    }
    out += parts ? " parts" : " parts missing";
    // The two ends of the object table, 1 and kObjectIdCount - 1, stand for the whole range.
    out += g_pDSound->pBuffer[1] != nullptr && g_pDSound->pBuffer[kObjectIdCount - 1] != nullptr ? " sounds" : " no sounds";
    // Given relative to measure 1's chart time, so the expected -1 does not depend on the tempo:
    // with the measure at 2000, the offset would be 1999.
    out += " seek " + std::to_string(g_nSeekOffset - g_pBarList[1].nTime);
    out += " " + PlayerRig::Condition();
  });
  EXPECT_EQ(report, "ready exit 0 boxes 0 title [-Trance- Song  [Someone] ] parts sounds seek -1 Waiting");
}

// Each absent header has a placeholder of its own, while the dashes, brackets and trailing space
// of the title stay as they are for a full chart.
TEST(StartUpTest, ChartWithoutHeaderLines) {
  const std::string report = RunIsolated([](std::string& out) {
    PlayerRig rig;
    rig.Start(WriteSoundChart(rig, "bare.bme", ""));
    out = rig.Title();
  });
  EXPECT_EQ(report, "-(no genre)- (no title)  [(no artist)] ");
}

// The window shows each chart's texts in the chart's encoding.
TEST(StartUpTest, TitleShowsEachChartsTextsInItsOwnEncoding) {
  ScopedEncodingOverride none(nullptr);
  for (const ChartTextSample& sample : ChartTextSamples()) {
    const std::string report = RunIsolated([&sample](std::string& out) {
      PlayerRig rig;
      rig.Write(sample.FileOnDisk(), TestWav(100));
      rig.Start(rig.Write("song.bms", sample.Chart()));
      out = UserWindowTitleUtf8(g_hWnd);
    });
    EXPECT_EQ(report, "-" + sample.genre + "- " + sample.title + "  [" + sample.artist + "] ")
        << sample.name;
  }
}

// The text of a "field": "..." line of velmora-dump's output, for texts that need no escape.
std::string DumpField(const std::string& dump, const std::string& field) {
  // The opening quote belongs to the key, so "title" cannot match at the end of a longer field
  // name such as "subtitle".
  const std::string key = "\"" + field + "\": \"";
  const std::size_t at = dump.find(key);
  // The placeholder text lands in the expected title, so a field that the dump lacks shows up by
  // name in the failed comparison.
  if (at == std::string::npos) return "(no " + field + " line)";
  const std::size_t start = at + key.size();
  // The value runs up to the quote, comma and line break that close it. For "genre": "Pop", the
  // key is 10 characters, so start is at + 10 and 3 characters are taken. With no such ending the
  // count is huge and substr stops at the end of the dump.
  return dump.substr(start, dump.find("\",\n", start) - start);
}

// A chart whose texts come in two encodings (an editor that saved some lines in another):
// the window reads each text as velmora-dump does.
TEST(StartUpTest, TitleAgreesWithTheDumpOnAChartInTwoEncodings) {
  ScopedEncodingOverride none(nullptr);  // the dump inherits the environment
  const struct {
    const char* name;
    std::string genre, title, artist;
  } kCases[] = {
      {"Shift_JIS title, UTF-8 artist", "Pop", EncodeText("ソング", "CP932"), "café"},
      {"Shift_JIS title, EUC-KR artist", "Pop", EncodeText("夜の歌", "CP932"), EncodeText("사랑해", "EUC-KR")},
      {"UTF-8 title, CP949 genre", EncodeText("발라드", "CP949"), "夜の歌", "Someone"},
  };
  for (const auto& c : kCases) {
    const std::string text = "#GENRE " + c.genre + "\n#TITLE " + c.title + "\n#ARTIST " + c.artist + "\n";
    std::string chart;
    const std::string window = RunIsolated([&](std::string& out) {
      PlayerRig rig;
      chart = WriteSoundChart(rig, "mixed.bme", text);
      rig.Start(chart);
      // The chart's bytes travel back behind the title, so that the dump outside can be given
      // exactly the file the player read.
      out = UserWindowTitleUtf8(g_hWnd) + "\n" + ReadFileBytes(chart);
    });
    // Only the first line break separates title from chart; the later ones belong to the chart.
    const std::size_t end = window.find('\n');
    TempDir dir;
    const ChildResult dump = RunChild({VELMORA_DUMP, dir.Write("mixed.bme", window.substr(end + 1)).string()});
    ASSERT_EQ(dump.status, 0) << c.name << ": " << dump.err;
    // The expected title is built from the dump's answers, so this checks that the two programs
    // agree and not which encoding is right.
    EXPECT_EQ(window.substr(0, end), "-" + DumpField(dump.out, "genre") + "- " + DumpField(dump.out, "title") +
                                         "  [" + DumpField(dump.out, "artist") + "] ")
        << c.name;
  }
}

// A title longer than its 70 bytes is cut before the character that would not fit whole, so
// the window shows no broken character (U+FFFD) at its end.
TEST(StartUpTest, ALongTitleIsCutBetweenCharacters) {
  ScopedEncodingOverride none(nullptr);
  std::string katakana;
  for (int i = 0; i < 40; ++i) katakana += "テ";
  // The prefixes make byte 70 fall inside a character. In CP932, 1 + 34 * 2 = 69 and one more
  // character would reach 71; in UTF-8, 2 + 22 * 3 = 68 and the next would also reach 71. Without
  // the "a", 35 two-byte characters would fill 70 exactly and nothing would be split. The shown
  // text is cut in steps of 3 because it is UTF-8 in both cases.
  const struct {
    const char* encoding;
    std::string title;  // the chart's, in UTF-8
    std::string shown;  // what the window shows of it
  } cases[] = {{"CP932", "a" + katakana, "a" + katakana.substr(0, 34 * 3)},   // 69 of 81 bytes
               {"UTF-8", "ab" + katakana, "ab" + katakana.substr(0, 22 * 3)}};  // 68 of 122 bytes
  for (const auto& c : cases) {
    const std::string report = RunIsolated([&](std::string& out) {
      PlayerRig rig;
      rig.Start(WriteSoundChart(rig, "long.bme", "#TITLE " + EncodeText(c.title, c.encoding) + "\n"));
      out = UserWindowTitleUtf8(g_hWnd);
    });
    EXPECT_EQ(report, "-(no genre)- " + c.shown + "  [(no artist)] ") << c.encoding;
  }
}

enum class Failure { kSoundDevice, kScreen, kMissingChart, kNotCompiling, kLongPath, kWindowClassTaken };

// One way for start-up to fail and what must be seen of it. With an empty caption, text and
// titleAtBox are not compared.
struct FailureCase {
  const char* name;
  Failure failure;
  const char* caption;  // "" for no box
  const char* text;     // "PATH": the chart path
  int exitCode;
  const char* titleAtBox;
};

// Messages that reach the window while the box shows; their handlers must cope with what does
// not exist yet.
void SendEverything() {
  // Space is sent twice so that the pause key is handled both ways round.
  for (WPARAM key : {VK_RETURN, VK_SPACE, VK_SPACE}) SendMessageA(g_hWnd, WM_KEYDOWN, key, 0);
  for (UINT message : {WM_NCLBUTTONDOWN, WM_ENTERMENULOOP, WM_EXITMENULOOP, WM_EXITSIZEMOVE, WM_REMOTE_STOP,
                       WM_REMOTE_PLAY, WM_REMOTE_RESTART, WM_LBUTTONDBLCLK, WM_REMOTE_OPEN}) {
    // SendMessageA returns only after the window procedure has run, so each message is handled
    // while the box is still open.
    SendMessageA(g_hWnd, message, 0, 0);
  }
  SendMessageA(g_hWnd, WM_REMOTE_SEEK, 2, 0);
  SendMessageA(g_hWnd, WM_REMOTE_SPEED, 150, 0);
  // Opens a second box from inside the first, which calls the rig's onBox again.
  SendMessageA(g_hWnd, WM_SYSCOMMAND, kMenuCommandAbout, 0);
}

TEST(StartUpTest, EachFailureShowsItsBoxAndEnds) {
  const FailureCase kCases[] = {
      {"sound device", Failure::kSoundDevice, "Error!",
       "DirectSoundInitError\nNo sound device could be opened. SDL_AUDIODRIVER chooses the output (alsa, "
       "pulseaudio, pipewire; dummy plays nothing).",
       -1, "Now Initializing & Loading..."},
      {"screen", Failure::kScreen, "ERROR!", "DirectDrawInitError.", -1, "Now Initializing & Loading..."},
      {"missing chart", Failure::kMissingChart, "FileLoadError!", "PATH", -1, "Now Initializing & Loading..."},
      {"too few measures", Failure::kNotCompiling, "CompileError!", "PATH", -1, "Now Initializing & Loading..."},
      {"path of 260 bytes", Failure::kLongPath, "FileLoadError!",
       "PATH\nThe path is 260 bytes or longer; move the chart to a shorter one.", -1, "Now Initializing & Loading..."},
      {"window class taken", Failure::kWindowClassTaken, "", "", 0, ""},
  };
  for (const FailureCase& c : kCases) {
    const std::string report = RunIsolated([&](std::string& out) {
      PlayerRig rig;
      // A chart that loads, so that in the cases which keep it only the step broken below can
      // fail.
      std::string path = WriteSoundChart(rig, "song.bme", "#TITLE Song\n");
      // Armed before Start, so that the call made during start-up is the one that fails.
      if (c.failure == Failure::kSoundDevice) DSoundFailNext(DSoundCall::kDirectSoundCreate, kFailure);
      if (c.failure == Failure::kScreen) DDrawFailNext(DDrawCall::kDirectDrawCreateEx, kFailure);
      if (c.failure == Failure::kMissingChart) path = rig.dir.path().string() + "/missing.bme";
      // Has an object in measure 0 only.
      if (c.failure == Failure::kNotCompiling) path = rig.Write("short.bme", "#00011:01\n");
      // The prefix alone is 1 + 258 + 1 = 260 bytes, so the limit is passed however short the
      // rig's own path is.
      if (c.failure == Failure::kLongPath) path = "/" + std::string(258, 'a') + "/" + path;
      if (c.failure == Failure::kWindowClassTaken) {
        WNDCLASSEXA taken = {};
        taken.cbSize = sizeof taken;
        taken.lpfnWndProc = DefWindowProcA;
        // Registering a class name a second time fails, so the player's own registration of this
        // name cannot succeed.
        taken.lpszClassName = "Velmora_QX";
        RegisterClassExA(&taken);
      }
      // Stays true once set, so the report holds the first box only, and SendEverything does not
      // start itself again through the About box.
      bool inBox = false;
      rig.onBox = [&](const ShownBox& box) {
        if (inBox) return;  // the About box sent from inside this one
        inBox = true;
        std::string text = box.text;
        // Only a path at the very start of the text is replaced; it lies in a temporary folder and
        // could not be written into the table.
        if (text.rfind(path, 0) == 0) text.replace(0, path.size(), "PATH");
        out += box.caption + "|" + text + "|";
        out += box.owner == g_hWnd && box.type == (MB_OK | MB_ICONEXCLAMATION) ? "owned " : "not owned ";
        // Read before SendEverything, whose messages could change the title.
        out += rig.Title() + "|";
        SendEverything();
      };
      out += rig.Start(path) ? "ready" : "failed";
      out += " exit " + std::to_string(rig.exitCode);
    });
    // Without a caption the box's part is left out whole, so the taken window class expects just
    // "failed exit 0", and a box shown there would fail the comparison.
    std::string expected = c.caption[0] == '\0' ? "" : std::string(c.caption) + "|" + c.text + "|owned " + c.titleAtBox + "|";
    EXPECT_EQ(report, expected + "failed exit " + std::to_string(c.exitCode)) << c.name;
  }
}

}  // namespace
