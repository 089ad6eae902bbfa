// A view: a descriptor of its own with a read lease on the file, then the mapping, filled at once
// and checked to lie in memory whole.
#include "platform/kernel32/file_view.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "platform/kernel32/file_names.h"

namespace {

// Break notices by descriptor (its low ten bits: a false notice only makes a reader read the
// file instead). Set by the SIGURG handler, cleared when a view takes the descriptor.
constexpr int kNoticeSlots = 1024;
volatile sig_atomic_t g_breakNoticed[kNoticeSlots];

void OnLeaseBreak(int, siginfo_t* info, void*) { g_breakNoticed[info->si_fd & (kNoticeSlots - 1)] = 1; }

bool CatchBreakNotices() {
  static const bool caught = [] {
    struct sigaction action {};
    action.sa_sigaction = OnLeaseBreak;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    return sigaction(SIGURG, &action, nullptr) == 0;
  }();
  return caught;
}

bool AllResident(const void* data, std::size_t size) {
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  std::vector<unsigned char> pages((size + page - 1) / page);
  if (mincore(const_cast<void*>(data), size, pages.data()) != 0) return false;
  for (const unsigned char state : pages) {
    if ((state & 1) == 0) return false;
  }
  return true;
}

}  // namespace

// Opened without waiting, which a FIFO would make it do; Map then refuses anything but a regular
// file.
bool FileView::Open(const char* name) {
  Close();
  std::string path;
  if (name == nullptr || !ResolveFileName(name, path)) return false;
  fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd_ >= 0) g_breakNoticed[fd_ & (kNoticeSlots - 1)] = 0;
  // The notice of a lease being broken would otherwise come as SIGIO, which ends the process.
  if (fd_ < 0 || !CatchBreakNotices() || fcntl(fd_, F_SETSIG, SIGURG) != 0 || fcntl(fd_, F_SETLEASE, F_RDLCK) != 0 ||
      !Map()) {
    Close();
    return false;
  }
  return true;
}

bool FileView::Map() {
  struct stat status;
  if (fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size <= 0) return false;
  const std::size_t size = static_cast<std::size_t>(status.st_size);
  void* data = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd_, 0);
  if (data == MAP_FAILED) return false;
  data_ = static_cast<const char*>(data);
  size_ = size;
  return AllResident(data, size);
}

bool FileView::Broken() const { return fd_ >= 0 && g_breakNoticed[fd_ & (kNoticeSlots - 1)] != 0; }

void FileView::Close() {
  if (data_ != nullptr) munmap(const_cast<char*>(data_), size_);
  data_ = nullptr;
  size_ = 0;
  if (fd_ >= 0) {
    fcntl(fd_, F_SETLEASE, F_UNLCK);
    close(fd_);
  }
  fd_ = -1;
}
