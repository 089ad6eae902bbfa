// An install into a temporary prefix: the menu entry and the AppStream record validate, the
// chart types are known to shared-mime-info, the manual pages render without warnings and name
// the program's version, the uninstall target removes it all; and the Debian package is clean,
// recommends the programs and fonts it uses, and is the same bytes when made twice.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "tests/support/temp_dir.h"

namespace {

struct ShellRun {
  int status;
  std::string output;  // standard output and standard error
};

// Runs the command through the shell and returns its exit status and text. The redirection is
// appended at the end, so in a pipeline or an && list it catches only the last command's output,
// and a pipeline's status is likewise that of its last command. Each run overwrites the log in
// dir.
ShellRun Shell(const TempDir& dir, const std::string& command) {
  const std::filesystem::path log = dir.path() / "command.log";
  const int status = std::system((command + " >" + log.string() + " 2>&1").c_str());
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  // A shell ended by a signal gives -1, which no exit status (0 to 255) can equal.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text.str()};
}

std::string InstallCommand(const std::string& prefix) {
  return "cmake --install " VELMORA_BUILD_DIR " --prefix " + prefix;
}

// Each install rewrites the build folder's list of installed files, which the uninstall reads,
// so the tests' installs and packagings take turns.
std::string Locked(const std::string& commands) {
  return "flock " VELMORA_BUILD_DIR "/velmora_install_test.lock sh -c '" + commands + "'";
}

// The options a usage text names: words like -N or --fps after a space, a bracket or a comma
// (or at the start), each once.
std::set<std::string> OptionsOf(const std::string& usage) {
  const auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  std::set<std::string> options;
  for (std::size_t i = 0; i < usage.size(); ++i) {
    if (usage[i] != '-' || (i > 0 && std::string(" [,").find(usage[i - 1]) == std::string::npos)) continue;
    std::size_t end = usage.compare(i, 2, "--") == 0 ? i + 2 : i + 1;
    if (end >= usage.size() || !isLetter(usage[end])) continue;
    for (++end; end < usage.size() && usage[end] >= 'a' && usage[end] <= 'z'; ++end) {}
    options.insert(usage.substr(i, end - i));
  }
  return options;
}

// One install for the whole program.
class Installed : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    prefix_ = (dir_->path() / "prefix").string();
    const ShellRun install = Shell(*dir_, Locked(InstallCommand(prefix_)));
    ASSERT_EQ(install.status, 0) << install.output;
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }

  static TempDir* dir_;
  static std::string prefix_;
};

TempDir* Installed::dir_ = nullptr;
std::string Installed::prefix_;

TEST_F(Installed, HoldsTheProgramsIconsAndPages) {
  for (const char* file :
       {"bin/velmora", "bin/velmora-render", "bin/velmora-dump", "bin/velmora-xaenc",
        VELMORA_MODULE_DIR "/velmora-movies.so", VELMORA_MODULE_DIR "/velmora-pictures.so",
        "share/applications/velmora.desktop",
        "share/mime/packages/velmora.xml", "share/icons/hicolor/16x16/apps/velmora.png",
        "share/icons/hicolor/256x256/apps/velmora.png", "share/man/man1/velmora.1.gz",
        "share/man/man1/velmora-dump.1.gz", "share/man/man1/velmora-xaenc.1.gz",
        "share/man/man1/velmora-render.1.gz",
        "share/metainfo/org.example.velmora.metainfo.xml", "share/doc/velmora/copyright"}) {
    EXPECT_TRUE(std::filesystem::exists(prefix_ + "/" + file)) << file;
  }
}

// The installed velmora-render finds its movie and picture modules: the demo's first picture
// and its movie load, with no line about a module.
TEST_F(Installed, TheProgramsFindTheirModules) {
  for (const char* file : {"title.png", "chorus.mpg"}) {
    std::filesystem::copy_file(std::string(VELMORA_SOURCE_DIR) + "/demo/" + file, dir_->path() / file,
                               std::filesystem::copy_options::overwrite_existing);
  }
  const std::string chart =
      dir_->Write("media.bme", "#BMP01 title.png\r\n#BMP02 chorus.mpg\r\n#00104:0102\r\n#00211:01\r\n").string();
  const std::string out = (dir_->path() / "media.wav").string();
  const ShellRun render = Shell(*dir_, "VELMORA_DEBUG=1 SDL_AUDIODRIVER=dummy " + prefix_ + "/bin/velmora-render " +
                                           chart + " -o " + out + " -q");
  EXPECT_EQ(render.status, 0) << render.output;
  EXPECT_EQ(render.output.find("cannot be shown"), std::string::npos) << render.output;
  EXPECT_EQ(render.output.find("FormatError"), std::string::npos) << render.output;
  EXPECT_EQ(render.output.find("missing"), std::string::npos) << render.output;
}

// Hints too: one main category only. Japanese and Korean desktops show their own names.
TEST_F(Installed, TheMenuEntryAndTheAppStreamRecordAreValid) {
  const std::string entry = prefix_ + "/share/applications/velmora.desktop";
  const ShellRun run = Shell(*dir_, "desktop-file-validate " + entry);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, "");
  const std::string text = Shell(*dir_, "cat " + entry).output;
  for (const char* key : {"\nName[ja]=", "\nName[ko]=", "\nGenericName[ja]=", "\nGenericName[ko]="}) {
    EXPECT_NE(text.find(key), std::string::npos) << key;
  }
  const std::string metainfo = prefix_ + "/share/metainfo/org.example.velmora.metainfo.xml";
  const ShellRun appstream = Shell(*dir_, "appstreamcli validate --no-net --pedantic " + metainfo);
  EXPECT_EQ(appstream.status, 0) << appstream.output;
  EXPECT_EQ(appstream.output.find("I: "), std::string::npos) << appstream.output;
  EXPECT_EQ(Shell(*dir_, "grep -q 'release version=\"" VELMORA_VERSION "\"' " + metainfo).status, 0);
}

TEST_F(Installed, TheCopyrightFileNamesTheLicenceOfEveryPart) {
  const ShellRun copyright = Shell(*dir_, "cat " + prefix_ + "/share/doc/velmora/copyright");
  EXPECT_EQ(copyright.output.rfind("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n", 0), 0u)
      << copyright.output;
  for (const char* text : {"License: MIT\n", "Copyright: 2025-2027 The Velmora developers", "libsndfile", "SDL2",
                           "uchardet", "libsoxr", "fontconfig", "libpng"}) {
    EXPECT_NE(copyright.output.find(text), std::string::npos) << text;
  }
  const ShellRun licence = Shell(*dir_, "cat " VELMORA_SOURCE_DIR "/LICENSE");
  EXPECT_NE(licence.output.find("MIT License"), std::string::npos);
}

TEST_F(Installed, ChartFilesGetTheirTypesInAnyCase) {
  const std::string share = prefix_ + "/share";
  // xdg-mime reads the database built here, not the installed XML, so this comes before the
  // queries.
  const ShellRun update = Shell(*dir_, "update-mime-database " + share + "/mime");
  ASSERT_EQ(update.status, 0) << update.output;
  struct Case {
    const char* name;
    const char* type;
  } cases[] = {{"SONG.BMS", "text/x-bms"}, {"song.bms", "text/x-bms"},
               {"Song.Bme", "text/x-bme"}, {"song.bml", "text/x-bml"}};
  for (const Case& c : cases) {
    // The same text goes under each name, so only the extension can tell the types apart.
    const std::string file = dir_->Write(c.name, "#TITLE Song\r\n#00111:01\r\n").string();
    // Both data variables point into the temporary directory, which keeps the machine's own MIME
    // types from answering.
    const ShellRun query = Shell(*dir_, "XDG_DATA_DIRS=" + share + " XDG_DATA_HOME=" +
                                       dir_->path().string() + "/home xdg-mime query filetype " +
                                       file);
    EXPECT_EQ(query.output, std::string(c.type) + "\n") << c.name;
  }
  const ShellRun parent = Shell(*dir_, "grep -l 'text/x-bms text/plain' " + share + "/mime/subclasses");
  EXPECT_EQ(parent.status, 0) << "a chart is also plain text";
}

TEST_F(Installed, ManualPagesRenderWithoutWarnings) {
  for (const char* page : {"velmora", "velmora-dump", "velmora-xaenc", "velmora-render"}) {
    const std::string path = prefix_ + "/share/man/man1/" + page + ".1.gz";
    const ShellRun lint = Shell(*dir_, "zcat " + path + " | mandoc -T lint -W warning");
    EXPECT_EQ(lint.status, 0) << page << ": " << lint.output;
    const ShellRun groff = Shell(*dir_, "zcat " + path + " | groff -ww -man -Tutf8 -z");
    EXPECT_EQ(groff.output, "") << page;
    const ShellRun man = Shell(*dir_, "LC_ALL=C MANWIDTH=80 man -l " + path);
    EXPECT_NE(man.output.find("Velmora " VELMORA_VERSION), std::string::npos) << page << ": no version\n"
                                                                             << man.output;
    for (const std::string& option : OptionsOf(Shell(*dir_, prefix_ + "/bin/" + page + " --help").output)) {
      EXPECT_NE(man.output.find(option), std::string::npos) << page << "'s page does not describe " << option;
    }
  }
}

// A /usr/local install goes again with the uninstall target, whatever cpack did meanwhile.
TEST(Uninstall, RemovesEveryInstalledFile) {
  TempDir dir;
  const std::string prefix = (dir.path() / "local").string();
  const std::string uninstall =
      "cmake -DLIST=" VELMORA_BUILD_DIR "/velmora_installed_files.txt -P " VELMORA_SOURCE_DIR "/packaging/uninstall.cmake";
  const std::string pack = "cpack -G DEB -B " + dir.path().string() + "/pack --config " VELMORA_BUILD_DIR "/CPackConfig.cmake";
  const ShellRun run = Shell(dir, Locked(InstallCommand(prefix) + " && " + pack + " && " + uninstall));
  ASSERT_EQ(run.status, 0) << run.output;
  const ShellRun left = Shell(dir, "find " + prefix + " -type f -o -type l");
  EXPECT_EQ(left.output, "") << "left behind";
  const ShellRun ownFolders = Shell(dir, "find " + prefix + " -name 'velmora*'");
  EXPECT_EQ(ownFolders.output, "");
}

std::string MakePackage(const TempDir& dir, const std::string& folder, ShellRun* pack) {
  // Two cpack runs at once would build and install in the same build folder.
  *pack = Shell(dir, Locked("cpack -G DEB -B " + (dir.path() / folder).string() + " --config " VELMORA_BUILD_DIR
                            "/CPackConfig.cmake"));
  for (const auto& entry : std::filesystem::directory_iterator(dir.path() / folder)) {
    if (entry.path().extension() == ".deb") return entry.path().string();
  }
  return "";
}

// The package, as cpack makes it from the same build: dependencies from the linked libraries,
// the programs and fonts it uses recommended, the project's version, no lintian tag even when
// pedantic; made twice, the same bytes. A sanitizer build leaves the hardening flags out, so
// there lintian's hardening tags are expected and not counted.
TEST(DebianPackage, IsCompleteLintianCleanAndReproducible) {
  TempDir dir;
  ShellRun pack;
  const std::string deb = MakePackage(dir, "first", &pack);
  ASSERT_FALSE(deb.empty()) << pack.output;
  const ShellRun depends = Shell(dir, "dpkg-deb -f " + deb + " Depends");
  // The modules' libraries too.
  for (const char* library : {"libc6", "libsndfile1", "libuchardet0", "libavformat", "libsdl2-image"}) {
    EXPECT_NE(depends.output.find(library), std::string::npos) << depends.output;
  }
  EXPECT_EQ(Shell(dir, "dpkg-deb -f " + deb + " Version").output, VELMORA_VERSION "\n");
  const ShellRun recommends = Shell(dir, "dpkg-deb -f " + deb + " Recommends");
  for (const char* program : {"zenity | kdialog", "ffmpeg", "fonts-dejavu-core"}) {
    EXPECT_NE(recommends.output.find(program), std::string::npos) << recommends.output;
  }
  const std::string unhardened = VELMORA_HARDENED ? "" : "--suppress-tags hardening-no-bindnow,hardening-no-fortify-functions ";
  const ShellRun lintian = Shell(dir, "lintian --pedantic --display-info --display-experimental --tag-display-limit 0 " +
                                          unhardened + deb + " | grep '^[A-Z]: '");
  EXPECT_EQ(lintian.output, "");
  const std::string again = MakePackage(dir, "second", &pack);
  ASSERT_FALSE(again.empty()) << pack.output;
  EXPECT_EQ(Shell(dir, "cmp " + deb + " " + again).status, 0) << "two runs made different packages";
}

}  // namespace
