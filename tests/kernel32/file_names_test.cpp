// Windows-style and CP932 file names resolved to files on disk, and the folder listings behind them.
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/kernel32/file_names.h"
#include "tests/support/temp_dir.h"

namespace {

// CP932 bytes of names whose files are stored on disk with UTF-8 names.
const std::string kCp932Song = "\x8B\xC8";   // 曲
const std::string kCp932Sound = "\x89\xB9";  // 音
const std::string kCp932So = "\x83\x5C";     // ソ, whose second byte is a backslash

class FileNames : public ::testing::Test {
 protected:
  void SetUp() override {
    // The cache outlives a single test, so it is emptied before each one builds its own folder.
    ResetFileNameCache();
    dir_.Write("Sound/Kick.wav", "kick");
    dir_.Write("Sound/hat.WAV", "hat");
    // These two names differ only in case, so the fixture needs a case-sensitive file system to
    // keep both files.
    dir_.Write("pair/Snare.wav", "upper");
    dir_.Write("pair/snare.wav", "lower");
    dir_.Write("曲/音.wav", "utf8");
    dir_.Write("ソ.bmp", "so");
  }

  // Returns the result relative to the test folder, or "(none)" when nothing is found. Cutting off
  // the folder's length plus one separator relies on the resolver leaving that leading part as it
  // was given.
  std::string Resolve(const std::string& relative) const {
    std::string path;
    if (!ResolveFileName((dir_.path().string() + "/" + relative).c_str(), path)) return "(none)";
    return path.substr(dir_.path().string().size() + 1);
  }

  TempDir dir_;
};

TEST_F(FileNames, FindsWindowsStyleNames) {
  // An exact spelling wins over a match that ignores case. For SNARE.WAV neither file is exact,
  // and Snare.wav is chosen because 'S' (0x53) sorts before 's' (0x73).
  struct Case {
    const char* name;
    std::string expected;
  } cases[] = {
      {"Sound/Kick.wav", "Sound/Kick.wav"},
      {"sound\\kick.wav", "Sound/Kick.wav"},
      {"SOUND\\KICK.WAV", "Sound/Kick.wav"},
      {"Sound\\Hat.wav", "Sound/hat.WAV"},
      {"Sound\\\\Kick.wav", "Sound/Kick.wav"},
      {"Sound/missing.wav", "(none)"},
      {"nodir\\Kick.wav", "(none)"},
      {"pair\\snare.wav", "pair/snare.wav"},
      {"pair\\Snare.wav", "pair/Snare.wav"},
      {"pair\\SNARE.WAV", "pair/Snare.wav"},  // no exact match: smallest in byte order
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Resolve(c.name), c.expected) << "name: " << c.name;
  }
}

TEST_F(FileNames, FindsCp932NamesStoredAsUtf8) {
  EXPECT_EQ(Resolve(kCp932Song + "\\" + kCp932Sound + ".WAV"), "曲/音.wav");
  EXPECT_EQ(Resolve(kCp932So + ".bmp"), "ソ.bmp") << "a 0x5C trail byte is not a separator";
  EXPECT_EQ(Resolve("曲/音.wav"), "曲/音.wav");
}

TEST_F(FileNames, OpensThroughTheResolver) {
  std::FILE* f = OpenFileForReading((dir_.path().string() + "\\SOUND\\KICK.WAV").c_str());
  ASSERT_NE(f, nullptr);
  char text[8] = {};
  // Four of the eight bytes are filled and the rest stay zero, which ends the string for the
  // comparison below.
  EXPECT_EQ(std::fread(text, 1, sizeof text, f), 4u);
  EXPECT_STREQ(text, "kick");
  std::fclose(f);
  EXPECT_EQ(OpenFileForReading((dir_.path().string() + "/nothing.wav").c_str()), nullptr);
  EXPECT_EQ(OpenFileForReading(""), nullptr);
}

TEST_F(FileNames, ResolvesRelativeNamesFromTheWorkingDirectory) {
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(dir_.path().c_str()), 0);
  std::string path;
  const bool found = ResolveFileName("sound\\KICK.wav", path);
  // The working directory belongs to the whole process, so it is restored before the result is
  // checked; `found` holds the answer until then.
  ASSERT_EQ(chdir(previous), 0);
  EXPECT_TRUE(found);
  EXPECT_EQ(path, "Sound/Kick.wav");
}

TEST_F(FileNames, ListsAFolderOnceForManyNames) {
  for (int i = 0; i < 300; ++i) dir_.Write("many/Note" + std::to_string(i) + ".wav", "x");
  // The counter is a running total, so only its growth across the lookups counts.
  const unsigned long before = FileNameListingCount();
  for (int i = 0; i < 300; ++i) {
    EXPECT_EQ(Resolve("MANY\\note" + std::to_string(i) + ".WAV"), "many/Note" + std::to_string(i) + ".wav");
  }
  EXPECT_LE(FileNameListingCount() - before, 2u) << "the top folder and many/ once each";
}

TEST_F(FileNames, SeesFilesAddedAfterAListing) {
  // This miss makes the resolver look through Sound/ before new.wav exists. The second lookup
  // differs from the file's name in case, so it cannot succeed by opening the name as given, and
  // an outdated listing would miss it again.
  EXPECT_EQ(Resolve("sound/NEW.wav"), "(none)");
  dir_.Write("Sound/new.wav", "new");
  EXPECT_EQ(Resolve("sound/NEW.wav"), "Sound/new.wav");
}

}  // namespace
