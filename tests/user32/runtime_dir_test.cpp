// The per-user directory of window sockets: where it is made, and which directories are refused.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/user32/runtime_dir_private.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr uid_t kOtherUid = 65534;

// Points XDG_RUNTIME_DIR at a fresh directory for the test's lifetime.
class RuntimeDirTest : public testing::Test {
 protected:
  std::string Expected() const { return (base_.path() / "velmora").string(); }

  // Declared before runtime_, which needs its path while being constructed.
  TempDir base_;
  ScopedEnvironment runtime_{"XDG_RUNTIME_DIR", base_.path().string()};
};

mode_t ModeOf(const std::string& path) {
  // lstat looks at a symlink itself instead of its target. The mask keeps the permission and
  // sticky bits and drops the file type. A result of 0 also stands for a path that does not exist.
  struct stat status;
  return lstat(path.c_str(), &status) == 0 ? (status.st_mode & 07777) : 0;
}

TEST_F(RuntimeDirTest, IsMadeWithMode0700WhateverTheUmask) {
  // Under this umask a plain mkdir with 0700 gives only 0500, so the right result shows that the
  // mode does not depend on the umask.
  const mode_t previous = umask(0277);
  const std::string directory = RuntimeDirectory();
  // The umask belongs to the whole process, so it is put back before anything is checked.
  umask(previous);
  EXPECT_EQ(directory, Expected());
  EXPECT_EQ(ModeOf(directory), 0700u) << "a fresh directory must be private to this user";
  EXPECT_EQ(RuntimeDirectory(), Expected()) << "an existing good directory is used as it is";
}

TEST_F(RuntimeDirTest, ARelativeBaseFallsBackToTmp) {
  const std::string fallback = "/tmp/velmora-" + std::to_string(getuid());
  // The fallback lies outside the temporary directory and may be in real use by this user, so the
  // test removes it only if it was not there before.
  const bool existed = ModeOf(fallback) != 0;
  setenv("XDG_RUNTIME_DIR", "relative/dir", 1);
  EXPECT_EQ(RuntimeDirectory(), fallback) << "a relative XDG_RUNTIME_DIR must not be used";
  if (!existed) rmdir(fallback.c_str());
}

enum class Entry { kDirectory, kSymlink, kFile };

// Puts an entry of that kind, mode and owner at `path`; a symlink points to `target`.
void MakeEntry(const std::string& path, Entry entry, mode_t mode, uid_t owner, const std::string& target) {
  if (entry == Entry::kSymlink) {
    ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
    // Returns early because chmod and chown follow links and would change the target.
    return;
  }
  if (entry == Entry::kDirectory) ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
  else std::fclose(std::fopen(path.c_str(), "w"));
  // mkdir and fopen are subject to the umask, so the exact mode, including the sticky bit of
  // 01700, is set separately.
  ASSERT_EQ(chmod(path.c_str(), mode), 0);
  ASSERT_EQ(chown(path.c_str(), owner, owner), 0);
}

TEST_F(RuntimeDirTest, UnsafeDirectoriesAreRefused) {
  const std::string target = (base_.path() / "target").string();
  // The target is itself acceptable, so that case can fail only because the path is a link.
  ASSERT_EQ(mkdir(target.c_str(), 0700), 0);
  const uid_t self = getuid();
  const struct {
    const char* name;
    Entry entry;
    mode_t mode;
    uid_t owner;
  } cases[] = {
      {"mode 0755", Entry::kDirectory, 0755, self},
      {"mode 0710", Entry::kDirectory, 0710, self},
      {"mode 01700", Entry::kDirectory, 01700, self},
      {"a symlink to a good directory", Entry::kSymlink, 0, self},
      {"a regular file", Entry::kFile, 0700, self},
      {"another user's directory", Entry::kDirectory, 0700, kOtherUid},
  };
  testing::internal::CaptureStderr();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.owner != self && geteuid() != 0) {
      std::printf("skipped \"%s\": making another user's directory needs root\n", c.name);
      continue;
    }
    MakeEntry(Expected(), c.entry, c.mode, c.owner, target);
    EXPECT_NE(RuntimeDirectoryProblem(Expected()), nullptr);
    EXPECT_EQ(RuntimeDirectory(), "") << "an unsafe directory must not be used";
    // unlink removes a file or link and rmdir a directory. Whichever does not fit fails without
    // effect, and the path is free for the next case.
    unlink(Expected().c_str());
    rmdir(Expected().c_str());
  }
  // Only takes the expected refusals out of the test output; their text is checked in the next
  // test.
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(ModeOf(target), 0700u) << "the symlink's target must be left alone";
}

TEST_F(RuntimeDirTest, ARefusalIsSaidOnce) {
  ASSERT_EQ(mkdir(Expected().c_str(), 0777), 0);
  // The umask may have narrowed the mode given to mkdir, for example 022 to 0755.
  ASSERT_EQ(chmod(Expected().c_str(), 0777), 0);
  testing::internal::CaptureStderr();
  for (int call = 0; call < 3; ++call) EXPECT_EQ(RuntimeDirectory(), "");
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find(Expected()), std::string::npos) << said;
  EXPECT_NE(said.find("mode"), std::string::npos) << "the line should say why: " << said;
  EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line, however often it is asked: " << said;
}

}  // namespace
