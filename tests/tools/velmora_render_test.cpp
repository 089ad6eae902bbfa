// velmora-render end to end: frames against the playback golden frames, determinism of frames,
// sound and videos, note onsets and length of the sound, A/V sync and stream shape of videos,
// errors and interrupts.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/playback/golden_charts.h"
#include "tests/support/child_program.h"
#include "tests/support/long_load.h"
#include "tests/support/png_image.h"
#include "tests/support/riff.h"
#include "tests/support/sndfile_reference.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// The tests pass no frame rate except where it is the thing tested, so this must equal the tool's
// default. It gives a frame of about 16.67 ms, the tolerance used for sound and length below.
constexpr int kFps = 60;
constexpr double kFrameMs = 1000.0 / kFps;
constexpr int kRate = 44100;
// Samples count as sound only above this magnitude. Test tones swing to 12000, so they pass it by
// far, while small residue from a lossy codec stays below it.
constexpr int kAudible = 1000;

// The frame-rate digits, which the player draws over the playback picture: 3 glyphs of 6 × 9.
struct Box {
  // Right and bottom are exclusive: 451 - 433 = 18 columns are three glyphs of 6, and 279 - 270 =
  // 9 rows.
  int left, top, right, bottom;
};
constexpr Box kFpsDigits = {433, 270, 451, 279};
constexpr int kWidth = 452;
constexpr int kHeight = 280;

// A loud 16-bit mono square wave of `ms`, at full level from its first sample.
std::string Tone(int ms, int periodSamples = 40) {
  std::string samples;
  // The count is a whole number of samples: 30 ms gives 44100 * 30 / 1000 = 1323.
  for (int i = 0; i < kRate * ms / 1000; ++i) {
    // The level flips every half period. With 40 samples, 0 to 19 are high and 20 to 39 low, about
    // 1100 Hz; 80 halves that pitch. The wave never rests at zero, so a tone has no silence inside
    // it.
    samples += Le16(static_cast<std::uint16_t>((i / (periodSamples / 2)) % 2 == 0 ? 12000 : -12000));
  }
  return Riff("WAVE", Chunk("fmt ", PcmFormatBody(1, kRate, 16)) + Chunk("data", samples));
}

// A 256 × 256 all-white 24-bit BMP.
std::string WhiteBmp() {
  // A row takes 256 * 3 = 768 bytes, already a multiple of four, so the rows need none of the
  // padding that BMP otherwise requires.
  std::string rows(static_cast<std::size_t>(256) * 256 * 3, '\xFF');
  // These fields add up to the 40 bytes that the first one declares. The positive height means
  // rows run bottom-up, which makes no difference to an all-white picture.
  const std::string info = Le32(40) + Le32(256) + Le32(256) + Le16(1) + Le16(24) + Le32(0) + Le32(0) + Le32(0) +
                           Le32(0) + Le32(0) + Le32(0);
  // The file header is 14 bytes, so the pixels start at offset 14 + 40 = 54.
  return "BM" + Le32(static_cast<std::uint32_t>(14 + info.size() + rows.size())) + Le32(0) +
         Le32(static_cast<std::uint32_t>(14 + info.size())) + info + rows;
}

// GoogleTest builds a new fixture object for each test, so charts, sounds and outputs are shared
// between the cases of one test but not between tests.
class RenderTool : public ::testing::Test {
 protected:
  // The list is taken by value, so putting the program's path in front leaves the caller's
  // arguments as they were.
  ChildResult Render(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), VELMORA_RENDER);
    return RunChild(arguments);
  }
  std::string Path(const std::string& name) const { return (dir.path() / name).string(); }
  // The name is fixed, so a second call in the same test replaces the first chart. Sounds and
  // images go into the same folder, where the chart names them without a path.
  std::string Chart(const std::string& text) const { return dir.Write("chart.bme", text).string(); }

  // Rendered sound, stereo interleaved.
  std::vector<std::int16_t> Sound(const std::string& wav) const {
    ReferencePcm pcm;
    // These checks can't be ASSERTs, which need a function returning void. After a failed read the
    // caller still gets whatever samples there are.
    EXPECT_TRUE(ReadReferencePcm(wav, pcm)) << wav;
    EXPECT_EQ(pcm.rate, kRate);
    EXPECT_EQ(pcm.channels, 2);
    return pcm.samples;
  }

  // Nothing under the output's name, and no temporary left beside it.
  void ExpectNoOutput(const std::string& output) const {
    EXPECT_FALSE(fs::exists(output)) << output;
    // This looks at the top level of the folder only, and matches files and folders alike, since a
    // frame render's output is a folder.
    for (const auto& entry : fs::directory_iterator(dir.path())) {
      EXPECT_EQ(entry.path().filename().string().find(".partial"), std::string::npos) << entry.path();
    }
  }

  TempDir dir;
};

// Times (ms) at which the sound starts after 50 ms of silence.
std::vector<double> Onsets(const std::vector<std::int16_t>& stereo) {
  std::vector<double> onsets;
  constexpr std::size_t kGap = kRate * 50 / 1000;
  // Starting with a full gap already counted lets a sound on the very first sample be an onset.
  std::size_t silent = kGap;
  for (std::size_t i = 0; i < stereo.size() / 2; ++i) {
    // One loud channel is enough. Samples are promoted to int before the absolute value, so -32768
    // does not overflow.
    const bool loud = std::abs(stereo[2 * i]) > kAudible || std::abs(stereo[2 * i + 1]) > kAudible;
    if (loud && silent >= kGap) onsets.push_back(i * 1000.0 / kRate);
    // Any loud sample restarts the count, so the brief dips of a wave through zero stay far below
    // the 2205 samples of the gap and one tone yields one onset.
    silent = loud ? 0 : silent + 1;
  }
  return onsets;
}

// Blanks the same area in both pictures, so the comparison ignores it. The box scales with the
// picture: at scale 2 it covers columns 866 to 901 and rows 540 to 557. Nothing is clipped, so the
// image must be at least the playback size times the scale.
void MaskFpsDigits(PixelImage& image, int scale) {
  for (int y = kFpsDigits.top * scale; y < kFpsDigits.bottom * scale; ++y) {
    for (int x = kFpsDigits.left * scale; x < kFpsDigits.right * scale; ++x) image.pixels[y * image.width + x] = 0;
  }
}

// Repeats pixels without blending: at scale 2, pixel (5, 3) comes from (2, 1). Rows are appended
// top to bottom, which is the order the pixel array needs.
PixelImage Enlarged(const PixelImage& image, int scale) {
  PixelImage big{image.width * scale, image.height * scale, {}};
  for (int y = 0; y < big.height; ++y) {
    for (int x = 0; x < big.width; ++x) big.pixels.push_back(image.at(x / scale, y / scale));
  }
  return big;
}

struct GoldenCase {
  const char* golden;
  const char* chart;
  bool images;
  int scale;
  std::vector<int> times;  // ms, each a whole number of 60 fps frames
};

// One code path: the render's frames are the playback frames (plus the frame-rate digits).
TEST_F(RenderTool, FramesEqualThePlaybackGoldenFrames) {
  // The last case has no golden picture of its own. It compares a render at scale 2 with the
  // enlarged scale 1 picture, so scaling must repeat pixels exactly.
  const GoldenCase cases[] = {
      {"one_player", kOnePlayerChart, true, 1, {0, 2500, 4000, 6000}},
      {"two_players", kTwoPlayerChart, false, 1, {0, 1800, 3200, 4500}},
      {"one_player", kOnePlayerChart, true, 2, {2500}},
  };
  for (const GoldenCase& c : cases) {
    if (c.images) {
      for (const auto& [name, bytes] : GoldenChartImages()) dir.Write(name, bytes);
    }
    // The scale is part of the name because the tool refuses a frame folder that is not empty, and
    // one_player is rendered twice.
    const std::string out = Path(std::string(c.golden) + "_x" + std::to_string(c.scale));
    const ChildResult run = Render({Chart(c.chart), "-o", out, "--scale", std::to_string(c.scale), "-q"});
    ASSERT_EQ(run.status, 0) << run.err;
    for (int t : c.times) {
      char frame[32];
      // Frames are numbered from 0: t = 2500 gives 2500 * 60 / 1000 = 150, so 000150.png.
      // Multiplying first keeps the integer division exact.
      std::snprintf(frame, sizeof frame, "/%06d.png", t * kFps / 1000);
      PixelImage expected, actual;
      const std::string golden = std::string(VELMORA_SOURCE_DIR) + "/tests/playback/golden/" + c.golden + "_t" +
                                 std::to_string(t) + ".png";
      ASSERT_TRUE(ReadPng(golden, expected)) << golden;
      ASSERT_TRUE(ReadPng(out + frame, actual)) << out << frame;
      // Enlarging must come before masking, since the mask is given in scaled pixels.
      expected = Enlarged(expected, c.scale);
      MaskFpsDigits(expected, c.scale);
      MaskFpsDigits(actual, c.scale);
      EXPECT_EQ(ComparePixels(expected, actual), "") << c.golden << " at t = " << t << ", scale " << c.scale;
    }
  }
}

// At 150 BPM a measure lasts 1600 ms, and each line divides its measure evenly among its pairs of
// digits. In measure 1, 0102 sounds at 2600 and 3400 and 00010001 at 3000 and 3800; in measure 2,
// 0001 sounds at 4200 + 800 = 5000. The line for measure 3 adds no sound but moves the chart's end
// to 7400.
const char kClickChart[] =
    "#BPM 150\n#WAV01 a.wav\n#WAV02 b.wav\n#00111:0102\n#00101:00010001\n#00216:0001\n#00305:01\n";

TEST_F(RenderTool, TwoRendersAreIdentical) {
  dir.Write("a.wav", Tone(30, 40));
  dir.Write("b.wav", Tone(30, 80));
  const std::string chart = Chart(kClickChart);
  for (const char* name : {"one", "two"}) {
    const ChildResult run = Render({chart, "-o", Path(name), "-q", "--tail", "0"});
    ASSERT_EQ(run.status, 0) << run.err;
  }
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(Path("one"))) files.push_back(entry.path().filename().string());
  // The loop below would pass on an empty folder, so the count is checked first.
  ASSERT_GT(files.size(), 400u);  // 7.4 s at 60 fps, and audio.wav
  for (const std::string& f : files) {
    // Comparing inside EXPECT_TRUE keeps a failure from printing two whole binary files, as
    // EXPECT_EQ would.
    EXPECT_TRUE(ReadFileBytes(Path("one/" + f)) == ReadFileBytes(Path("two/" + f))) << f << " differs between runs";
  }
  // Videos too, to the byte: neither the encoders nor the containers may add anything of their own.
  for (const char* extension : {".mkv", ".mp4", ".webm"}) {
    for (const char* name : {"one", "two"}) {
      const ChildResult run = Render({chart, "-o", Path(name + std::string(extension)), "-q", "--tail", "0"});
      ASSERT_EQ(run.status, 0) << run.err;
    }
    const std::string one = Path(std::string("one") + extension), two = Path(std::string("two") + extension);
    EXPECT_TRUE(ReadFileBytes(one) == ReadFileBytes(two)) << extension << " differs between runs";
  }
}

TEST_F(RenderTool, EveryNoteSoundsWithinOneFrameOfItsTime) {
  dir.Write("a.wav", Tone(30, 40));
  dir.Write("b.wav", Tone(30, 80));
  ASSERT_EQ(Render({Chart(kClickChart), "-o", Path("out.wav"), "-q"}).status, 0);
  // Measure 1 starts at 2600 ms and lasts 1600 ms; measure 2 at 4200.
  const std::vector<double> expected = {2600, 3000, 3400, 3800, 5000};
  const std::vector<double> onsets = Onsets(Sound(Path("out.wav")));
  // An extra or missing onset would pair the later notes with the wrong times, so the count has to
  // match before they are compared.
  ASSERT_EQ(onsets.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // The window is lopsided: 1 ms early but a whole frame late. The first note may start from
    // 2599 to about 2616.7 ms.
    EXPECT_GE(onsets[i], expected[i] - 1) << "note " << i << " sounds before its time";
    EXPECT_LE(onsets[i], expected[i] + kFrameMs) << "note " << i << " sounds more than a frame late";
  }
}

struct LengthCase {
  const char* what;
  const char* chart;
  std::vector<std::string> options;
  double expectedMs;
};

// A sound ringing at measure 3 in one branch of two, a silent event in the other.
constexpr const char* kRandomRinging =
    "#BPM 150\n#WAV01 long.wav\n#RANDOM 2\n#IF 1\n#00301:01\n#ELSE\n#00305:01\n#ENDIF\n";

// The chart ends at 7400 ms (the start of its empty last measure).
TEST_F(RenderTool, LengthIsTheChartPlusTheTailOrUntilSilence) {
  const LengthCase cases[] = {
      {"ringing, tail 1 s", "#BPM 150\n#WAV01 long.wav\n#00301:01\n", {"--tail", "1"}, 8400},
      {"ringing, default tail", "#BPM 150\n#WAV01 long.wav\n#00301:01\n", {}, 12400},
      {"ringing, no tail", "#BPM 150\n#WAV01 long.wav\n#00301:01\n", {"--tail", "0"}, 7400},
      {"silent long before the end", "#BPM 150\n#WAV01 a.wav\n#00101:01\n#00305:01\n", {}, 7400},
      {"from measure 2, ringing", "#BPM 150\n#WAV01 long.wav\n#00301:01\n", {"-N", "2", "--tail", "1"},
       8400 - 4199},
      {"a stop of a whole note (1600 ms) on measure 2's line", "#BPM 150\n#STOP01 192\n#00209:01\n#00305:01\n", {},
       7400 + 1600},
      {"#RANDOM, the branch that rings", kRandomRinging, {"-B", "1", "--tail", "1"}, 8400},
      {"#RANDOM, the silent branch", kRandomRinging, {"-B", "2", "--tail", "1"}, 7400},
  };
  dir.Write("long.wav", Tone(8000));
  dir.Write("a.wav", Tone(30));
  for (const LengthCase& c : cases) {
    std::vector<std::string> arguments = {Chart(c.chart), "-o", Path("out.flac"), "-q"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const ChildResult run = Render(arguments);
    ASSERT_EQ(run.status, 0) << c.what << ": " << run.err;
    const double lengthMs = Sound(Path("out.flac")).size() / 2 * 1000.0 / kRate;
    EXPECT_GE(lengthMs, c.expectedMs) << c.what;
    EXPECT_LE(lengthMs, c.expectedMs + kFrameMs) << c.what;
  }
}

struct ErrorCase {
  const char* what;
  std::vector<std::string> arguments;  // CHART and OUT stand for the test's chart and output
  const char* message;                 // part of the one error line
  int status;                          // 1 for a failed render, 2 for a wrong command line
};

TEST_F(RenderTool, FailuresSayWhyAndLeaveNoOutput) {
  const ErrorCase cases[] = {
      {"missing chart", {"missing.bme", "-o", "OUT"}, "cannot read the chart", 1},
      {"chart that does not compile", {"short.bme", "-o", "OUT"}, "does not compile", 1},
      {"output folder missing", {"CHART", "-o", "no/such/folder/out.wav"}, "No such file or directory", 1},
      {"output folder missing, video", {"CHART", "-o", "no/such/folder/out.mkv"}, "No such file or directory", 1},
      {"frame folder not empty", {"CHART", "-o", "full"}, "not empty", 1},
      {"no output", {"CHART"}, "no output", 2},
      {"zero frame rate", {"CHART", "-o", "OUT", "--fps", "0"}, "bad value", 2},
      {"scale too large", {"CHART", "-o", "OUT", "--scale", "9"}, "bad value", 2},
      {"random values that do not read", {"CHART", "-o", "OUT", "-B", "1,"}, "bad value", 2},
      {"a kind not made", {"CHART", "-o", "out.ogg"}, "out.ogg: makes no such file; OUT ends in .wav", 2},
  };
  dir.Write("chart.bme", "#BPM 150\n#00305:01\n");
  dir.Write("short.bme", "#BPM 150\n#00001:01\n");
  dir.Write("full/keep.txt", "x");
  for (const ErrorCase& c : cases) {
    std::vector<std::string> arguments;
    for (const std::string& a : c.arguments) {
      arguments.push_back(a == "CHART" ? Path("chart.bme") : a == "OUT" ? Path("out.wav") : Path(a));
      if (a[0] == '-' || std::isdigit(static_cast<unsigned char>(a[0]))) arguments.back() = a;
    }
    const ChildResult run = Render(arguments);
    EXPECT_EQ(run.status, c.status) << c.what;
    EXPECT_EQ(run.err.rfind("velmora-render: ", 0), 0u) << c.what << ": " << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.what << ": " << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << c.what << ": " << run.err;
    ExpectNoOutput(Path("out.wav"));
  }
  ExpectNoOutput(Path("out.ogg"));
  EXPECT_EQ(ReadFileBytes(Path("full/keep.txt")), "x");
}

// The render still completes, but says, even with -q, that it has silence where sounds play
// and black where images show.
TEST_F(RenderTool, MissingFilesAreReportedInOneLineEach) {
  dir.Write("a.wav", Tone(30, 40));
  dir.Write("back.bmp", WhiteBmp());
  const std::string chart = Chart("#BPM 150\n#WAV01 a.wav\n#WAV02 gone.wav\n#WAV03 lost.ogg\n#BMP01 back.bmp\n"
                                  "#BMP02 none.bmp\n#00111:010203\n#00104:0102\n");
  const ChildResult run = Render({chart, "-o", Path("out.wav"), "-q"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "velmora-render: " + chart +
                         ": 2 of the 3 sounds the chart names are missing or unreadable and stay silent (the first: " +
                         Path("gone.wav") + "; VELMORA_DEBUG=1 says why)\nvelmora-render: " + chart +
                         ": 1 of the 2 images the chart names are missing or unreadable and stay black (the first: " +
                         Path("none.bmp") + "; VELMORA_DEBUG=1 says why)\n");
  dir.Write("gone.wav", Tone(30, 40));
  dir.Write("lost.wav", Tone(30, 40));  // found through the other extensions
  dir.Write("none.bmp", WhiteBmp());
  EXPECT_EQ(Render({chart, "-o", Path("again.wav"), "-q"}).err, "");
}

TEST_F(RenderTool, AnInterruptedRenderLeavesNoOutput) {
  const std::string out = Path("frames");
  const std::string demo = std::string(VELMORA_SOURCE_DIR) + "/demo/demo.bme";
  ChildProgram render;
  // Start returns while the render still runs. Scale 8 makes frames of 3616 × 2240, which keeps it
  // busy long enough to be interrupted.
  ASSERT_TRUE(render.Start({VELMORA_RENDER, demo, "-o", out, "--scale", "8", "-q"}));
  // Until the first frames are written: the render is then well under way.
  for (int i = 0; i < 500 && !fs::exists(out); ++i) {
    bool started = false;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
      // Frames first go to a folder under a temporary name, so any subfolder holding the fourth
      // frame counts as progress.
      started = started || (entry.is_directory() && fs::exists(entry.path() / "000003.png"));
    }
    if (started) break;
    usleep(10000);
  }
  kill(render.pid(), SIGINT);
  const ChildResult run = render.Wait();
  // An exit status of 1 means the tool caught the signal and ended by itself, which gives it the
  // chance to remove its temporary folder.
  EXPECT_EQ(run.status, 1) << "signal " << run.signal << ": " << run.err;
  ExpectNoOutput(out);
}

// A chart whose sounds and image once stopped the load for ever (a FIFO, a device, a RIFF file
// that looped libsndfile): a terminate signal during the render still ends it at once, and no
// output is left.
TEST_F(RenderTool, ASignalEndsARenderWhoseFilesCouldBlockItsLoad) {
  ASSERT_EQ(mkfifo(Path("fifo.wav").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo(Path("fifo.bmp").c_str(), 0600), 0);
  std::string looping = "WAVEfmt " + std::string("\x10\0\0\0\x01\0\x01\0\x22\x56\0\0\x44\xac\0\0\x02\0\x10\0", 20) +
                        "LIST" + std::string("\x1c\0\0\0", 4) + "INFOabcd" + std::string("\xf8\xff\xff\xff", 4) +
                        std::string(24, '\0');
  dir.Write("list.wav", "RIFF" + std::string(1, static_cast<char>(looping.size())) + std::string(3, '\0') + looping);
  const std::string chart = Chart("#BPM 1\n#WAV01 fifo.wav\n#WAV02 /dev/zero\n#WAV03 list.wav\n#BMP01 fifo.bmp\n"
                                  "#00101:010203\n#00104:01\n#99901:01\n");
  const std::string out = Path("long.wav");
  ChildProgram render;
  ASSERT_TRUE(render.Start({VELMORA_RENDER, chart, "-o", out, "-q"}));
  // A signal sent before the render has set its handler would end it the default way.
  ASSERT_TRUE(CatchesSignalWithin(render.pid(), SIGTERM, 60000)) << "the render sets a handler for SIGTERM";
  usleep(300000);  // on into the load
  kill(render.pid(), SIGTERM);
  const ChildResult run = render.Wait(10000);
  EXPECT_NE(run.signal, SIGKILL) << "it ended by itself: " << run.err;
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find("interrupted"), std::string::npos) << run.err;
  ExpectNoOutput(out);
}

// A long load (over a minute of sound decoding) that a signal comes into: the render stops
// within a file's decode, says it was interrupted and leaves no output.
TEST_F(RenderTool, ASignalEndsARenderDuringALongLoad) {
  const LongLoadChart chart = WriteLongLoadChart(dir, "long.bme");
  ASSERT_FALSE(chart.path.empty()) << "sox makes the sound";
  std::vector<std::string> environment = {std::string(kLongLoadBudgetName) + "=" + kLongLoadBudgetMiB};
  for (char** entry = environ; *entry != nullptr; ++entry) environment.push_back(*entry);
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(strsignal(signal));
    const std::string out = Path("long.wav");
    ChildProgram render;
    ASSERT_TRUE(render.Start(OnOneProcessor({VELMORA_RENDER, chart.path, "-o", out, "-q"}), &environment));
    ASSERT_TRUE(CatchesSignalWithin(render.pid(), signal, 60000)) << "the render sets its handler";
    ASSERT_TRUE(HasReadWithin(render.pid(), 20 * chart.soundBytes, 60000)) << "the render loads the sounds";
    kill(render.pid(), signal);
    const ChildResult run = render.Wait(10000);
    EXPECT_NE(run.signal, SIGKILL) << "it ended by itself: " << run.err;
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.err, "velmora-render: interrupted; no output written\n");
    ExpectNoOutput(out);
  }
}

// The image area's centre.
constexpr int kImageX = 195 + 128;
constexpr int kImageY = 1 + 128;

// An image and a click at the same time (2600 ms): in the decoded video, the first frame that
// shows the image and the start of the click lie within one frame. The MP4's sound is encoded
// by an ffmpeg of its own, whose AAC priming must not delay it.
TEST_F(RenderTool, VideoShowsTheImageWithinOneFrameOfItsSound) {
  dir.Write("click.wav", Tone(30));
  dir.Write("white.bmp", WhiteBmp());
  // Both objects stand at the start of measure 1, and the line for measure 3 keeps the video
  // running well past them.
  const std::string chart = Chart("#BPM 150\n#WAV01 click.wav\n#BMP01 white.bmp\n#00104:01\n#00101:01\n#00305:01\n");
  for (const char* name : {"sync.mkv", "sync.mp4"}) {
    SCOPED_TRACE(name);
    const std::string video = Path(name);
    const ChildResult run = Render({chart, "-o", video, "-q", "--tail", "0"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string grey = Path("video.gray"), pcm = Path("audio.raw");
    // Raw output has no headers or row padding, so a pixel's place is plain arithmetic, and the
    // sound arrives in the interleaved 16-bit form that Onsets reads. The -y lets the second
    // container overwrite the first one's files.
    for (const std::vector<std::string>& decode :
         {std::vector<std::string>{"ffmpeg", "-v", "error", "-y", "-i", video, "-map", "0:v", "-f", "rawvideo",
                                   "-pix_fmt", "gray", grey},
          std::vector<std::string>{"ffmpeg", "-v", "error", "-y", "-i", video, "-map", "0:a", "-f", "s16le", "-ac",
                                   "2", "-ar", "44100", pcm}}) {
      const ChildResult r = RunChild(decode);
      ASSERT_EQ(r.status, 0) << r.err;
    }
    const std::string frames = ReadFileBytes(grey);
    const std::size_t frameBytes = static_cast<std::size_t>(kWidth) * kHeight;
    double imageMs = -1;
    for (std::size_t f = 0; f * frameBytes < frames.size() && imageMs < 0; ++f) {
      // The cast matters where char is signed: a bright 255 would read as -1 and never pass the
      // threshold. The offset within a frame is 129 * 452 + 323 = 58631.
      const auto luma = static_cast<unsigned char>(frames[f * frameBytes + kImageY * kWidth + kImageX]);
      // Setting the time also ends the loop, so the first bright frame wins. Frame 156 is 2600 ms.
      if (luma > 200) imageMs = f * kFrameMs;
    }
    const std::string audio = ReadFileBytes(pcm);
    std::vector<std::int16_t> samples(audio.size() / 2);
    std::memcpy(samples.data(), audio.data(), samples.size() * 2);
    const std::vector<double> onsets = Onsets(samples);
    ASSERT_GE(imageMs, 0) << "the image never shows";
    // The 30 ms click must decode to a single onset; a second one would mean a gap or stray noise
    // in the sound.
    ASSERT_EQ(onsets.size(), 1u);
    EXPECT_NEAR(imageMs, 2600, kFrameMs + 1);
    // The sound is held to the picture as found, not to 2600 ms, and either may come first.
    EXPECT_NEAR(onsets[0], imageMs, kFrameMs) << "picture and sound apart";
  }
}

// The demo's movie (made by the build beside the chart) from its measure on: the image area
// moves from frame to frame and the picture (320 x 240 scaled to 256 x 192) fills its top; in
// the measure before, which the render starts at, the area is still empty (a jump clears the
// image layers).
TEST_F(RenderTool, DemoRenderShowsTheMovieAtTheChorus) {
  const std::string demo = std::string(VELMORA_SOURCE_DIR) + "/demo/demo.bme";
  ASSERT_TRUE(fs::exists(std::string(VELMORA_SOURCE_DIR) + "/demo/chorus.mpg")) << "the build makes the movie";
  const std::string out = Path("chorus");
  const ChildResult run = Render({demo, "-o", out, "-N", "9", "--tail", "0", "-q"});
  ASSERT_EQ(run.status, 0) << run.err;
  // Measure 9 (three beats at 140 BPM) lasts 1286 ms: frames from 78 on show the movie.
  const auto frame = [&](int index) {
    char name[32];
    std::snprintf(name, sizeof name, "/%06d.png", index);
    PixelImage image;
    EXPECT_TRUE(ReadPng(out + name, image)) << name;
    return image;
  };
  const auto area = [](const PixelImage& image, int top, int bottom) {
    std::vector<std::uint32_t> pixels;
    for (int y = top; y < bottom; ++y) {
      for (int x = 195; x < 451; ++x) pixels.push_back(image.at(x, y));
    }
    return pixels;
  };
  const PixelImage before = frame(40), movie = frame(120), later = frame(150);
  const std::vector<std::uint32_t> black(256 * 192, 0);
  EXPECT_EQ(area(before, 1, 193), black) << "before its event";
  EXPECT_NE(area(movie, 1, 193), black);
  EXPECT_EQ(area(movie, 193, 257), std::vector<std::uint32_t>(256 * 64, 0)) << "192 rows tall, at the top";
  EXPECT_NE(area(movie, 1, 193), area(later, 1, 193)) << "half a second later the movie has moved on";
}

struct ProbeCase {
  int scale;
  int fps;
};

TEST_F(RenderTool, DemoVideoHasTheScaledSizeTheRateAndCdAudio) {
  for (const ProbeCase& c : {ProbeCase{1, 60}, ProbeCase{2, 30}}) {
    const std::string video = Path("demo.mp4");
    // The last measures only, to keep the test short.
    const ChildResult run = Render({std::string(VELMORA_SOURCE_DIR) + "/demo/demo.bme", "-o", video, "-N", "17",
                                  "--tail", "0", "-q", "--scale", std::to_string(c.scale), "--fps",
                                  std::to_string(c.fps)});
    ASSERT_EQ(run.status, 0) << run.err;
    // The compact format prints one line per stream. Fields come in ffprobe's own order, not the
    // order asked for, which is why codec_name leads in the expected text.
    const ChildResult probe = RunChild({"ffprobe", "-v", "error", "-show_entries",
                                        "stream=codec_type,codec_name,width,height,r_frame_rate,sample_rate,channels",
                                        "-of", "compact=p=0", video});
    ASSERT_EQ(probe.status, 0) << probe.err;
    // At scale 2 and 30 fps this expects width=904, height=560 and r_frame_rate=30/1.
    const std::string expectedVideo = "codec_name=h264|codec_type=video|width=" + std::to_string(kWidth * c.scale) +
                                      "|height=" + std::to_string(kHeight * c.scale) +
                                      "|r_frame_rate=" + std::to_string(c.fps) + "/1";
    EXPECT_NE(probe.out.find(expectedVideo), std::string::npos) << probe.out;
    EXPECT_NE(probe.out.find("codec_name=aac|codec_type=audio|sample_rate=44100|channels=2"), std::string::npos)
        << probe.out;
  }
}

}  // namespace
