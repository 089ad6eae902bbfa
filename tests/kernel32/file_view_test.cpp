// Views of a file: its bytes as they are, no view where the file could change under it, and a
// view that holds off another program cutting the file short until the view is closed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/kernel32/file_view.h"
#include "tests/support/file_leases.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(FileView, HoldsTheFileAndIsRefusedWhereTheFileCouldChange) {
  TempDir dir;
  const std::string bytes = std::string(3 * 4096, 'a') + "tail";
  const std::string path = dir.Write("chart.bme", bytes).string();
  if (!FileLeasesWork(path)) GTEST_SKIP() << "no file leases here";
  {
    FileView view;
    ASSERT_TRUE(view.Open(path.c_str()));
    EXPECT_EQ(std::string(view.Data(), view.Size()), bytes);
    view.Close();
    EXPECT_EQ(view.Data(), nullptr);
  }
  {
    const int writer = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    FileView view;
    EXPECT_FALSE(view.Open(path.c_str())) << "the file is open for writing";
    close(writer);
    EXPECT_TRUE(view.Open(path.c_str())) << "once the writer has gone";
  }
  FileView view;
  EXPECT_FALSE(view.Open(dir.Write("empty.bme", "").c_str()));
  EXPECT_FALSE(view.Open((dir.path() / "missing.bme").c_str()));
  EXPECT_FALSE(view.Open(dir.path().c_str())) << "a folder";
  ASSERT_EQ(mkfifo((dir.path() / "fifo").c_str(), 0600), 0);
  EXPECT_FALSE(view.Open((dir.path() / "fifo").c_str())) << "a FIFO, refused without waiting for a writer";
}

// This program is not ended by the kernel's notice that another program waits.
TEST(FileView, AProgramTruncatingTheFileWaitsUntilTheViewIsClosed) {
  TempDir dir;
  constexpr size_t kBytes = 64 * 1024;
  const std::filesystem::path path = dir.Write("chart.bme", std::string(kBytes, 'x'));
  if (!FileLeasesWork(path)) GTEST_SKIP() << "no file leases here";
  FileView view;
  ASSERT_TRUE(view.Open(path.c_str()));
  const pid_t child = fork();
  if (child == 0) {
    const int fd = open(path.c_str(), O_WRONLY | O_TRUNC);
    _exit(fd >= 0 ? 0 : 1);
  }
  ASSERT_GT(child, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  int status = 0;
  EXPECT_EQ(waitpid(child, &status, WNOHANG), 0) << "the truncation waits while the view is held";
  EXPECT_EQ(view.Data()[kBytes - 1], 'x');
  view.Close();
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(std::filesystem::file_size(path), 0u);
}

}  // namespace
