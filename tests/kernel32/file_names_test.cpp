// Windows-style and CP932 file names resolved to files on disk, and the folder listings behind them.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "platform/kernel32/file_names.h"
#include "platform/kernel32/kernel32.h"
#include "tests/support/chart_text_samples.h"
#include "tests/support/scoped_environment.h"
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

// Names in the code page of the chart last loaded; CP932 names are still found after a
// chart in another encoding. Big5's 許 ends in 0x5C, which must not split the name.
TEST_F(FileNames, FindsNamesInTheAnsiCodePage) {
  dir_.Write("소리/피아노.wav", "piano");
  dir_.Write("許.wav", "big5");
  struct Case {
    const char* encoding;
    std::string name;
    std::string expected;
  } cases[] = {
      {"cp949", EncodeText("소리\\피아노.WAV", "CP949"), "소리/피아노.wav"},
      {"cp949", kCp932Song + "\\" + kCp932Sound + ".wav", "曲/音.wav"},
      {"big5", EncodeText("許.wav", "BIG5"), "許.wav"},
      {"cp932", EncodeText("許.wav", "BIG5"), "(none)"},
      {"utf-8", kCp932So + ".bmp", "ソ.bmp"},
  };
  for (const Case& c : cases) {
    ScopedEncodingOverride choice(c.encoding);
    SetAnsiCodePageFromText("", 0);
    EXPECT_EQ(Resolve(c.name), c.expected) << c.encoding << ": " << c.name;
  }
  SetAnsiCodePageFromText("", 0);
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

// A FIFO (which a pack can carry) would block open until a writer came, and a device's reads
// never end: only regular files open, at once. Each case is opened by a helper thread so that
// a hang fails the test instead of stopping the suite.
TEST_F(FileNames, OpensOnlyRegularFilesAndNeverWaits) {
  const std::string fifo = dir_.path().string() + "/Sound/loop.wav";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& name : {fifo, dir_.path().string() + "\\SOUND\\LOOP.WAV", std::string("/dev/zero"),
                                   std::string("/dev/stdin"), dir_.path().string() + "/Sound"}) {
    auto done = std::make_shared<std::promise<std::FILE*>>();
    std::future<std::FILE*> opened = done->get_future();
    std::thread([done, name] { done->set_value(OpenFileForReading(name.c_str())); }).detach();
    ASSERT_EQ(opened.wait_for(std::chrono::seconds(10)), std::future_status::ready) << name << " blocked the open";
    EXPECT_EQ(opened.get(), nullptr) << name << " is not a regular file";
  }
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

// Paths as Windows programs under Wine give them: Z: is the Unix root, other drives are the
// prefix's dosdevices links; the rest of the path follows the resolver's case rules.
TEST_F(FileNames, FindsWineDrivePaths) {
  TempDir prefix;
  std::filesystem::create_directories(prefix.path() / "drive_c");
  std::filesystem::create_directories(prefix.path() / "dosdevices");
  std::filesystem::create_symlink("../drive_c", prefix.path() / "dosdevices/c:");
  prefix.Write("drive_c/Charts/Song.bme", "song");
  const std::string top = dir_.path().string();
  std::string windowsTop = top;
  for (char& c : windowsTop) c = c == '/' ? '\\' : c;
  const std::string driveC = std::filesystem::canonical(prefix.path() / "dosdevices/c:").string();
  const struct {
    const char* prefix;  // WINEPREFIX; null: unset, with HOME at the prefix's parent
    std::string name;
    std::string expected;
  } cases[] = {
      {"", "Z:" + windowsTop + "\\SOUND\\kick.wav", top + "/Sound/Kick.wav"},
      {"", "z:" + top + "/sound/KICK.WAV", top + "/Sound/Kick.wav"},
      {"", "Z:\\", "/"},
      {"set", "C:\\charts\\song.BME", "C/Charts/Song.bme"},
      {"set", "c:/Charts/Song.bme", "C/Charts/Song.bme"},
      {"set", "C:\\charts\\missing.bme", "(none)"},
      {"set", "D:\\charts\\song.bme", "(none)"},  // no such drive in the prefix
      {nullptr, "C:\\Charts\\song.bme", "(none)"},  // ~/.wine of a home without one
      {"set", "C:song.bme", "(none)"},  // relative to a drive's own folder: not taken as a drive
  };
  for (const auto& c : cases) {
    ScopedEnvironment winePrefix("WINEPREFIX", c.prefix != nullptr ? prefix.path().string() : "");
    if (c.prefix == nullptr) unsetenv("WINEPREFIX");
    ScopedEnvironment home("HOME", dir_.path().string());
    std::string path;
    std::string found = ResolveFileName(c.name.c_str(), path) ? path : "(none)";
    if (found.rfind(prefix.path().string() + "/dosdevices/c:", 0) == 0) {
      found = "C" + found.substr(prefix.path().string().size() + std::string("/dosdevices/c:").size());
    }
    EXPECT_EQ(found, c.expected) << "name: " << c.name;
  }
  ScopedEnvironment winePrefix("WINEPREFIX", prefix.path().string());
  char full[4096];
  ASSERT_GT(GetFullPathNameA("C:\\CHARTS\\song.bme", sizeof full, full, nullptr), 0u);
  EXPECT_EQ(std::string(full), driveC + "/Charts/Song.bme") << "through the link, to the file's own path";
}

// The identity tells a file saved again (same inode, new size or time) and a file replaced by
// a rename (another inode) from the one first looked at.
TEST_F(FileNames, FileIdentityFollowsSavesAndRenames) {
  const std::string song = dir_.Write("song.bme", "#TITLE One\n").string();
  FileIdentity first;
  ASSERT_TRUE(GetFileIdentity((dir_.path().string() + "\\SONG.BME").c_str(), &first));
  FileIdentity again;
  ASSERT_TRUE(GetFileIdentity(song.c_str(), &again));
  EXPECT_TRUE(first == again);

  dir_.Write("song.bme", "#TITLE Two, longer\n");
  FileIdentity saved;
  ASSERT_TRUE(GetFileIdentity(song.c_str(), &saved));
  EXPECT_TRUE(IsSameFile(first, saved));
  EXPECT_TRUE(first != saved) << "a save changes size or time";

  const std::string fresh = dir_.Write("song.bme.new", "#TITLE One\n").string();
  ASSERT_EQ(rename(fresh.c_str(), song.c_str()), 0);
  FileIdentity renamed;
  ASSERT_TRUE(GetFileIdentity(song.c_str(), &renamed));
  EXPECT_FALSE(IsSameFile(saved, renamed)) << "a file renamed over the old one is another file";
  EXPECT_FALSE(GetFileIdentity((dir_.path().string() + "/gone.bme").c_str(), &renamed));
}

// A file written just now is not settled; a settled one rewritten to the same size with its
// old modification time back keeps its identity, but not its snapshot.
TEST_F(FileNames, SnapshotShowsARewriteThatKeepsTheIdentity) {
  const std::string kick = dir_.Write("kick.wav", "RIFF one").string();
  FileSnapshot fresh;
  ASSERT_TRUE(GetFileSnapshot(kick.c_str(), &fresh));
  EXPECT_FALSE(fresh.settled);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  FileSnapshot settled;
  ASSERT_TRUE(GetFileSnapshot((dir_.path().string() + "\\KICK.WAV").c_str(), &settled));
  EXPECT_TRUE(settled.settled);
  EXPECT_TRUE(settled == fresh) << "looking changes nothing";

  struct stat before;
  ASSERT_EQ(stat(kick.c_str(), &before), 0);
  dir_.Write("kick.wav", "RIFF two");
  const timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, kick.c_str(), times, 0), 0);
  FileSnapshot rewritten;
  ASSERT_TRUE(GetFileSnapshot(kick.c_str(), &rewritten));
  EXPECT_TRUE(rewritten.identity == settled.identity);
  EXPECT_FALSE(rewritten == settled);
  EXPECT_FALSE(rewritten.settled);
  EXPECT_FALSE(GetFileSnapshot((dir_.path().string() + "/gone.wav").c_str(), &rewritten));
}

TEST_F(FileNames, FullPathOfARelativeName) {
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir((dir_.path() / "Sound").c_str()), 0);
  char full[4096];
  char* filePart = nullptr;
  const DWORD length = GetFullPathNameA("..\\sound\\KICK.wav", sizeof full, full, &filePart);
  char tiny[4];
  const DWORD needed = GetFullPathNameA("kick.wav", sizeof tiny, tiny, nullptr);
  const DWORD missing = GetFullPathNameA("missing.wav", sizeof full, full, nullptr);
  ASSERT_EQ(chdir(previous), 0);
  const std::string expected = std::filesystem::canonical(dir_.path()).string() + "/Sound/Kick.wav";
  ASSERT_EQ(length, expected.size());
  EXPECT_EQ(std::string(full, length), expected);
  EXPECT_STREQ(filePart, "Kick.wav");
  EXPECT_EQ(needed, expected.size() + 1) << "too small a buffer: the size needed, with the zero";
  EXPECT_EQ(missing, 0u);
}

}  // namespace
