// An install into a temporary prefix: the menu entry validates, the chart types are known to
// shared-mime-info, the manual pages render without warnings; and the Debian package is clean.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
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

// One install for the whole program.
class Installed : public ::testing::Test {
 protected:
  // gtest makes a new fixture object for each test, so what the tests share has to be static.
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    prefix_ = (dir_->path() / "prefix").string();
    const ShellRun install =
        Shell(*dir_, "cmake --install " VELMORA_BUILD_DIR " --prefix " + prefix_);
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
       {"bin/velmora", "bin/velmora-render", "bin/velmora-dump", "bin/velmora-xaenc", "share/applications/velmora.desktop",
        "share/mime/packages/velmora.xml", "share/icons/hicolor/16x16/apps/velmora.png",
        "share/icons/hicolor/256x256/apps/velmora.png", "share/man/man1/velmora.1.gz",
        "share/man/man1/velmora-dump.1.gz", "share/man/man1/velmora-xaenc.1.gz",
        "share/man/man1/velmora-render.1.gz"}) {
    EXPECT_TRUE(std::filesystem::exists(prefix_ + "/" + file)) << file;
  }
}

TEST_F(Installed, TheMenuEntryIsValid) {
  const ShellRun run = Shell(*dir_, "desktop-file-validate --no-hints " + prefix_ +
                                   "/share/applications/velmora.desktop");
  EXPECT_EQ(run.status, 0) << run.output;
  // A warning leaves the exit status at 0, so the output must be empty too.
  EXPECT_EQ(run.output, "");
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
    // -z drops the rendered page, so what is left in the output is groff's diagnostics.
    const ShellRun groff = Shell(*dir_, "zcat " + path + " | groff -ww -man -Tutf8 -z");
    EXPECT_EQ(groff.output, "") << page;
    // grep -c . counts lines with text and fails when there are none.
    const ShellRun man = Shell(*dir_, "MANWIDTH=80 man -l " + path + " | grep -c .");
    EXPECT_EQ(man.status, 0) << page << " renders to nothing";
  }
}

// The package, as cpack makes it from the same build: dependencies from the linked libraries,
// and no lintian errors.
TEST(DebianPackage, HasLibraryDependenciesAndNoLintianErrors) {
  TempDir dir;
  // cpack runs inside dir because the package is looked for there.
  const ShellRun pack = Shell(dir, "cd " + dir.path().string() + " && cpack -G DEB --config " +
                                  VELMORA_BUILD_DIR "/CPackConfig.cmake");
  ASSERT_EQ(pack.status, 0) << pack.output;
  std::string deb;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    // Found by its extension, so the test need not know the version or architecture in the name.
    if (entry.path().extension() == ".deb") deb = entry.path().string();
  }
  ASSERT_FALSE(deb.empty()) << pack.output;
  const ShellRun depends = Shell(dir, "dpkg-deb -f " + deb + " Depends");
  for (const char* library : {"libc6", "libsndfile1", "libuchardet0"}) {
    EXPECT_NE(depends.output.find(library), std::string::npos) << depends.output;
  }
  // lintian starts its error lines with E: and its warnings with W:, so only errors fail here; a
  // display limit of 0 lists every repeat of a tag.
  const ShellRun lintian = Shell(dir, "lintian --tag-display-limit 0 " + deb);
  EXPECT_EQ(lintian.output.find("E: "), std::string::npos) << lintian.output;
}

}  // namespace
