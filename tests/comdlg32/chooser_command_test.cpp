// The chooser's command line: case-blind patterns, the order of filter pairs, the PATH lookup,
// the arguments zenity and kdialog get, and the refusal without a display or a chooser.
#include "platform/comdlg32/chooser_command_private.h"

#include <fnmatch.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/comdlg32/fake_program.h"

namespace {

// Descriptions and pattern lists alternate, each ended by a NUL, and an empty string closes the
// list. The spaces around "*.ogg" are there to be trimmed.
const char kFilter[] = "BMS\0*.bms;*.bme\0Audio\0*.wav; *.ogg \0All\0*.*\0";  // the literal adds the last zero

std::vector<std::string> Descriptions(const std::vector<FileFilter>& filters) {
  std::vector<std::string> descriptions;
  for (const FileFilter& filter : filters) descriptions.push_back(filter.description);
  return descriptions;
}

// Letters outside brackets become a bracket of both cases, so "*.bms" turns into "*.[bB][mM][sS]".
// The result is judged by fnmatch with no flags, not by its spelling. Bytes of UTF-8 characters
// must pass through unchanged, and "*.*" keeps its plain meaning of a name with a dot in it.
TEST(ChooserCommand, PatternsMatchWithoutRegardToCase) {
  const struct {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"*.bms", "song.bms", true},     {"*.bms", "SONG.BMS", true},   {"*.bms", "Song.bMs", true},
      {"*.bms", "song.bme", false},    {"*.bms", "song.bms.txt", false}, {"*.*", "README", false},
      {"SONG?.BME", "song7.bme", true}, {"*.mp3", "A.MP3", true},      {"*.[ch]", "x.c", true},
      {"*.[ch]", "x.C", false},  // a bracket expression is the pattern's own, kept as written
      {"\xE6\x9B\xB2*.wav", "\xE6\x9B\xB2" "1.WAV", true},
  };
  for (const auto& c : cases) {
    const std::string converted = CaseInsensitivePattern(c.pattern);
    EXPECT_EQ(fnmatch(converted.c_str(), c.name, 0) == 0, c.matches)
        << c.pattern << " became " << converted << ", matched against " << c.name;
  }
}

// The index counts from 1. Index 2 moves the second pair to the front while the others keep their
// order; 0 and an index past the last pair, such as 4, change nothing.
TEST(ChooserCommand, TheChosenFilterPairComesFirst) {
  const struct {
    DWORD index;
    std::vector<std::string> order;
  } cases[] = {
      {0, {"BMS", "Audio", "All"}}, {1, {"BMS", "Audio", "All"}}, {2, {"Audio", "BMS", "All"}},
      {3, {"All", "BMS", "Audio"}}, {4, {"BMS", "Audio", "All"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Descriptions(ParseFileFilter(kFilter, c.index)), c.order) << "nFilterIndex " << c.index;
  }
  EXPECT_EQ(ParseFileFilter(kFilter, 2)[0].patterns, (std::vector<std::string>{"*.wav", "*.ogg"}));
  EXPECT_TRUE(ParseFileFilter(nullptr, 1).empty());
  // A description with no pattern list after it is dropped, and the complete pairs before it are
  // kept.
  EXPECT_EQ(Descriptions(ParseFileFilter("BMS\0*.bms\0Lonely\0", 1)), std::vector<std::string>{"BMS"});
}

TEST(ChooserCommand, OnlyAnExecutableFileInAnAbsoluteFolderOfPathIsFound) {
  FakeProgramFolder folder;
  const std::string base = folder.path();
  // The folders must exist before the programs are added inside them.
  for (const char* sub : {"/plain", "/folder", "/good", "/rel"}) mkdir((base + sub).c_str(), 0755);
  chmod(folder.Add("plain/zenity", "exit 0").c_str(), 0644);
  // A directory can carry execute permission too, so testing for that permission alone would
  // accept this one.
  mkdir((base + "/folder/zenity").c_str(), 0755);
  // This file is executable and can be reached from the working directory set below, so only its
  // relative PATH entry rules it out.
  folder.Add("rel/zenity", "exit 0");
  const std::string good = folder.Add("good/zenity", "exit 0");

  // Given a null buffer, getcwd allocates the result, which is why it is freed at the end.
  char* oldFolder = getcwd(nullptr, 0);
  ASSERT_EQ(chdir(base.c_str()), 0);
  // The good folder comes last, so finding it shows that the empty, relative, non-executable and
  // directory entries were all passed over.
  const std::string path = "::rel:" + base + "/plain:" + base + "/folder:" + base + "/good";
  {
    ScopedEnvironment environment{{"PATH", path.c_str()}};
    EXPECT_EQ(FindProgramOnPath("zenity"), good);
    EXPECT_EQ(FindProgramOnPath("kdialog"), "");
  }
  // The working directory belongs to the whole process, so tests that run later would otherwise
  // start inside this test's folder.
  EXPECT_EQ(chdir(oldFolder), 0);
  std::free(oldFolder);
}

TEST(ChooserCommand, ZenityIsPreferredAndKdialogFollows) {
  OPENFILENAMEA dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.lpstrFilter = kFilter;
  dialog.nFilterIndex = 2;
  // The dialog's text is CP932 and the chooser's arguments are UTF-8, so the title must be
  // converted, while its quotes and "$(x)" arrive as plain characters.
  dialog.lpstrTitle = "\x83\x65\x83\x58\x83\x67 'open' $(x)";  // テスト in CP932
  const std::string title = "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88 'open' $(x)";
  // Filter index 2 puts Audio first. For kdialog each filter is a line of name and patterns, with
  // a newline between filters but none after the last.
  const std::string audio = "Audio (*.[wW][aA][vV] *.[oO][gG][gG])\n", bms = "BMS (*.[bB][mM][sS] *.[bB][mM][eE])\n";

  // Only kdialog is in the folder at first, so the first command has to fall back to it.
  FakeProgramFolder folder;
  const std::string kdialog = folder.Add("kdialog", "exit 0");
  ScopedEnvironment environment{{"PATH", folder.path().c_str()}, {"DISPLAY", ":99"}};
  ChooserCommand command;
  ASSERT_TRUE(BuildChooserCommand(dialog, command));
  EXPECT_EQ(command.program, kdialog);
  // kdialog takes the start folder and then all filters joined in a single argument, where zenity
  // gets one option per filter.
  EXPECT_EQ(command.arguments,
            (std::vector<std::string>{"--title", title, "--getopenfilename", ".", audio + bms + "All (*.*)"}));

  // Both programs are now on the same PATH, so the choice shows the preference. The command object
  // is reused, so the new arguments must replace the old ones and not follow them.
  const std::string zenity = folder.Add("zenity", "exit 0");
  ASSERT_TRUE(BuildChooserCommand(dialog, command));
  EXPECT_EQ(command.program, zenity);
  EXPECT_EQ(command.arguments, (std::vector<std::string>{
                                   "--file-selection",
                                   "--title=" + title,
                                   "--file-filter=Audio | *.[wW][aA][vV] *.[oO][gG][gG]",
                                   "--file-filter=BMS | *.[bB][mM][sS] *.[bB][mM][eE]",
                                   "--file-filter=All | *.*",
                               }));
}

// In zenity's filter option a bar separates the name from the patterns. A bar inside the name
// would end it early, so it is turned into a slash.
TEST(ChooserCommand, ABarInAFilterNameStaysInZenitysName) {
  OPENFILENAMEA dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.lpstrFilter = "BMS(*.bms|*.bme)\0*.bms;*.bme\0";
  FakeProgramFolder folder;
  folder.Add("zenity", "exit 0");
  ScopedEnvironment environment{{"PATH", folder.path().c_str()}, {"DISPLAY", ":99"}};
  ChooserCommand command;
  ASSERT_TRUE(BuildChooserCommand(dialog, command));
  EXPECT_EQ(command.arguments.back(), "--file-filter=BMS(*.bms/*.bme) | *.[bB][mM][sS] *.[bB][mM][eE]");
}

TEST(ChooserCommand, NoDisplayOrNoChooserIsRefusedWithOneLine) {
  FakeProgramFolder folder;
  folder.Add("zenity", "exit 0");
  // This folder is never created, so the lookup finds no program although a display is set.
  const std::string empty = folder.path() + "/none";
  const struct {
    const char* name;
    const char* path;
    const char* display;
    const char* wayland;
    bool built;
  } cases[] = {
      {"no display", folder.path().c_str(), nullptr, "", false},
      {"no chooser", empty.c_str(), ":99", nullptr, false},
      {"X11", folder.path().c_str(), ":99", nullptr, true},
      {"Wayland", folder.path().c_str(), nullptr, "wayland-0", true},
  };
  // The filter and title stay null, and a command must still be built when a display and a chooser
  // are present.
  OPENFILENAMEA dialog{};
  dialog.lStructSize = sizeof dialog;
  for (const auto& c : cases) {
    ScopedEnvironment environment{{"PATH", c.path}, {"DISPLAY", c.display}, {"WAYLAND_DISPLAY", c.wayland}};
    ChooserCommand command;
    testing::internal::CaptureStderr();
    EXPECT_EQ(BuildChooserCommand(dialog, command), c.built) << c.name;
    const std::string said = testing::internal::GetCapturedStderr();
    if (c.built) {
      EXPECT_EQ(said, "") << c.name;
    } else {
      // The message has to name both programs, so the user learns what can be installed.
      EXPECT_NE(said.find("zenity"), std::string::npos) << c.name << ": " << said;
      EXPECT_NE(said.find("kdialog"), std::string::npos) << c.name << ": " << said;
      // The first newline must also be the last character, which means one complete line. For an
      // empty message both sides would be npos and agree, but the two checks above already fail
      // then.
      EXPECT_EQ(said.find('\n'), said.size() - 1) << c.name << ": not one line: " << said;
    }
  }
}

}  // namespace
