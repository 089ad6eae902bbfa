// The movie and picture decoders live in modules of the programs' own, loaded the first time a
// chart needs one: a program run on a chart of BMP images maps neither module nor the libraries
// behind them, and a program whose modules cannot be opened refuses those files with the
// loader's line and one line saying why, and goes on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/gdi32/bmp_builder.h"
#include "tests/support/child_program.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

const std::string kDemo = VELMORA_SOURCE_DIR "/demo/";

std::string ChartNaming(const std::string& image) { return "#BMP01 " + image + "\r\n#00104:01\r\n#00211:01\r\n"; }

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class MediaModules : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.Write("still.bmp", BuildBmp(Gradient(8, 8), BmpLayout{}));
    fs::copy_file(kDemo + "title.png", dir.path() / "title.png");
    fs::copy_file(kDemo + "chorus.mpg", dir.path() / "chorus.mpg");
  }

  std::string Chart(const std::string& image) const {
    return dir.Write("chart_" + image + ".bme", ChartNaming(image)).string();
  }

  // The run's standard error, with the shared objects the loader opened for it (LD_DEBUG's
  // list, kept apart in files of its own) after "--- loaded:".
  ChildResult RunLogged(const std::vector<std::string>& argv) {
    const fs::path logs = dir.path() / "loader";
    fs::remove_all(logs);
    fs::create_directories(logs);
    std::vector<std::string> environment = {"LD_DEBUG=files", "LD_DEBUG_OUTPUT=" + (logs / "log").string(),
                                            "VELMORA_DEBUG=1", "SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=dummy"};
    for (char** variable = environ; *variable != nullptr; ++variable) {
      const std::string entry = *variable;
      if (entry.rfind("LD_DEBUG", 0) != 0 && entry.rfind("VELMORA_DEBUG=", 0) != 0) environment.push_back(entry);
    }
    ChildProgram child;
    EXPECT_TRUE(child.Start(argv, &environment)) << argv[0];
    ChildResult result = child.Wait(60000);
    result.err += "--- loaded:\n";
    for (const auto& entry : fs::directory_iterator(logs)) {
      std::istringstream lines(ReadAll(entry.path()));
      for (std::string line; std::getline(lines, line);) {
        if (line.find("file=") != std::string::npos) result.err += line + "\n";
      }
    }
    return result;
  }

  std::string Output(const std::string& name) const { return (dir.path() / name).string(); }

  TempDir dir;
};

bool Mapped(const ChildResult& run, const std::string& object) {
  const std::size_t loaded = run.err.find("--- loaded:\n");
  return run.err.find(object, loaded) != std::string::npos;
}

// A start that shows no movie and no picture of those formats (a BMP chart, --version, a dump,
// a second start handing a command over) opens no module and none of their libraries.
TEST_F(MediaModules, AreLoadedOnlyForTheFilesThatNeedThem) {
  struct Case {
    std::vector<std::string> argv;
    bool pictures;
    bool movies;
  } cases[] = {
      {{VELMORA_RENDER, Chart("still.bmp"), "-o", Output("bmp.wav"), "-q"}, false, false},
      {{VELMORA_RENDER, Chart("title.png"), "-o", Output("png.wav"), "-q"}, true, false},
      {{VELMORA_RENDER, Chart("chorus.mpg"), "-o", Output("mpg.wav"), "-q"}, false, true},
      {{VELMORA_BINARY, "--version"}, false, false},
      {{VELMORA_BINARY, "-Q"}, false, false},  // finds no running copy in the test's own folder
      {{VELMORA_DUMP, Chart("chorus.mpg")}, false, false},
  };
  for (const Case& c : cases) {
    const ChildResult run = RunLogged(c.argv);
    const std::string what = c.argv[0] + " " + c.argv[1];
    ASSERT_NE(run.err.find("file="), std::string::npos) << what << ": the loader's list is empty\n" << run.err;
    EXPECT_EQ(Mapped(run, "velmora-pictures.so"), c.pictures) << what << "\n" << run.err;
    EXPECT_EQ(Mapped(run, "libSDL2_image"), c.pictures) << what;
    EXPECT_EQ(Mapped(run, "velmora-movies.so"), c.movies) << what << "\n" << run.err;
    EXPECT_EQ(Mapped(run, "libavformat"), c.movies) << what;
    EXPECT_EQ(run.err.find("FormatError"), std::string::npos) << what << "\n" << run.err;
  }
}

// velmora-render copied into a folder of its own, beside a module file that is missing, not a
// shared object, or another module (without the entry it looks for): the file it needs fails
// with the loader's line, one more line says why, and the rest of the chart renders.
TEST_F(MediaModules, ThatCannotBeOpenedFailTheirFilesWithOneLineSayingWhy) {
  struct Case {
    const char* image;
    const char* moduleFile;
    const char* moduleBytes;  // null: no such file
    const char* line;
    const char* why;
  } cases[] = {
      {"title.png", "velmora-pictures.so", nullptr, "velmora: PNG, JPEG, GIF, WebP and TGA images cannot be shown: ",
       "velmora-pictures.so is in neither "},
      {"title.png", "velmora-pictures.so", "text, not a shared object, and long enough to hold an ELF file's header",
       "velmora: PNG, JPEG, GIF, WebP and TGA images cannot be shown: ", "velmora-pictures.so: invalid ELF header"},
      {"chorus.mpg", "velmora-movies.so", "", "velmora: movies cannot be shown: ", "velmora-movies.so: file too short"},
      {"chorus.mpg", "velmora-movies.so", "pictures", "velmora: movies cannot be shown: ",
       "undefined symbol: VelmoraMovieModule1"},
  };
  for (const Case& c : cases) {
    TempDir alone;
    const fs::path program = alone.path() / "bin" / "velmora-render";
    fs::create_directories(program.parent_path());
    fs::copy_file(VELMORA_RENDER, program);
    const fs::path module = program.parent_path() / c.moduleFile;
    if (c.moduleBytes != nullptr && std::string(c.moduleBytes) == "pictures") {
      fs::copy_file(fs::path(VELMORA_RENDER).parent_path() / "velmora-pictures.so", module);
    } else if (c.moduleBytes != nullptr) {
      alone.Write("bin/" + std::string(c.moduleFile), c.moduleBytes);
    }
    const ChildResult run = RunLogged({program.string(), Chart(c.image), "-o", Output("out.wav"), "-q"});
    const std::string what = std::string(c.image) + " beside " + (c.moduleBytes ? "a bad " : "no ") + c.moduleFile;
    EXPECT_EQ(run.status, 0) << what << "\n" << run.err;
    const std::size_t line = run.err.find(c.line);
    ASSERT_NE(line, std::string::npos) << what << "\n" << run.err;
    EXPECT_EQ(run.err.find(c.line, line + 1), std::string::npos) << what << ": said once";
    const std::string said = run.err.substr(line, run.err.find('\n', line) - line);
    EXPECT_NE(said.find(c.why), std::string::npos) << what << ": " << said;
    EXPECT_NE(run.err.find("CDDraw::LoadBmp " + dir.path().string() + "/" + c.image + " FormatError"),
              std::string::npos) << what << "\n" << run.err;
    EXPECT_NE(run.err.find("1 of the 1 images the chart names are missing"), std::string::npos) << what;
    EXPECT_TRUE(fs::exists(Output("out.wav"))) << what;
  }
}

}  // namespace
