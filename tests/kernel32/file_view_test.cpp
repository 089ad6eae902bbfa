// Views of a file: its bytes as they are, no view where the file could change under it, and a
// view that holds off another program cutting the file short until the view is closed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/kernel32/file_view.h"
#include "tests/support/file_leases.h"
#include "tests/support/temp_dir.h"

namespace {

// A descriptor open for reading, as a chart's is.
struct ReadOnly {
  explicit ReadOnly(const std::filesystem::path& path)
      : fd(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~ReadOnly() {
    if (fd >= 0) close(fd);
  }
  int fd;
};

TEST(FileView, HoldsTheFileAndIsRefusedWhereTheFileCouldChange) {
  TempDir dir;
  const std::string bytes = std::string(3 * 4096, 'a') + "tail";
  const std::filesystem::path path = dir.Write("chart.bme", bytes);
  if (!FileLeasesWork(path)) GTEST_SKIP() << "no file leases here";
  {
    ReadOnly file(path);
    FileView view;
    ASSERT_TRUE(view.Open(file.fd));
    close(file.fd);
    file.fd = -1;
    EXPECT_EQ(std::string(view.Data(), view.Size()), bytes) << "the view keeps its own descriptor";
    view.Close();
    EXPECT_EQ(view.Data(), nullptr);
  }
  {
    const int writer = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ReadOnly file(path);
    FileView view;
    EXPECT_FALSE(view.Open(file.fd)) << "the file is open for writing";
    close(writer);
    EXPECT_TRUE(view.Open(file.fd)) << "once the writer has gone";
  }
  ReadOnly empty(dir.Write("empty.bme", ""));
  FileView view;
  EXPECT_FALSE(view.Open(empty.fd));
}

// This program is not ended by the kernel's notice that another program waits.
TEST(FileView, AProgramTruncatingTheFileWaitsUntilTheViewIsClosed) {
  TempDir dir;
  constexpr size_t kBytes = 64 * 1024;
  const std::filesystem::path path = dir.Write("chart.bme", std::string(kBytes, 'x'));
  if (!FileLeasesWork(path)) GTEST_SKIP() << "no file leases here";
  ReadOnly file(path);
  FileView view;
  ASSERT_TRUE(view.Open(file.fd));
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
