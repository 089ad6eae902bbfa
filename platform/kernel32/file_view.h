// FileView: stand-in for a read-only view of a whole file (CreateFileMapping and MapViewOfFile
// with FILE_MAP_READ): the file's bytes in memory without being copied. Windows refuses to cut
// short a file that has a mapped view. On Linux, another program may truncate a mapped file,
// and touching a lost page then kills the process (SIGBUS). A view therefore holds a read lease
// on the file while it is mapped. Another program's open of the file for writing, or its
// truncate, then waits until the view is closed, or until the kernel breaks the lease
// (fs.lease-break-time, 45 s by default). The kernel announces the break by SIGURG, which the
// view catches: Broken() then says so, and the reader is to stop reading through the view, close
// it and read the rest of the file instead, before the wait runs out.
//
// A view is made only where both hold: the lease can be had, and every page of the file is in
// memory once it is mapped, so that no page has to be read from disk later. Where either fails,
// Open fails and the caller reads the file instead. Leases fail on a file that this user does not
// own, on one that is open for writing, and on file systems without them.
#pragma once

#include <cstddef>

class FileView {
 public:
  FileView() = default;
  ~FileView() { Close(); }
  FileView(const FileView&) = delete;
  FileView& operator=(const FileView&) = delete;

  // Maps the regular file that `name` names (file_names.h resolves it, as OpenFileForReading
  // does), at the size it has once the lease is held. False, holding nothing, when no view can be
  // made as above, or the name names no regular file or an empty one.
  bool Open(const char* name);
  // Unmaps the file and gives up the lease. Safe to call more than once.
  void Close();

  // True once the kernel announced that another program wants to write the file: the view is
  // to be closed soon (a test starts the break by opening the file for writing, at once).
  bool Broken() const;

  const char* Data() const { return data_; }
  std::size_t Size() const { return size_; }

 private:
  bool Map();

  int fd_ = -1;
  const char* data_ = nullptr;
  std::size_t size_ = 0;
};
