// Bytes on their way into a non-blocking pipe: copied in as chunks, written out as the pipe
// takes them. Chunk buffers are reused, so a steady stream allocates nothing after its start.
#pragma once

#include <cstddef>
#include <deque>
#include <vector>

class PipeQueue {
 public:
  explicit PipeQueue(int fd) : fd_(fd) {}

  // Copies `count` rows of rowBytes each, `strideBytes` apart, as one chunk.
  void Push(const void* rows, std::size_t rowBytes, std::size_t count, std::size_t strideBytes);
  void Push(const void* bytes, std::size_t size) { Push(bytes, size, 1, size); }

  // Writes what the pipe takes now; false when it is broken.
  bool Send();
  std::size_t Chunks() const { return chunks_.size(); }
  int fd() const { return fd_; }

 private:
  int fd_;
  std::deque<std::vector<char>> chunks_;
  std::size_t sentOfFront_ = 0;  // bytes of the first chunk already written
  std::vector<std::vector<char>> spare_;
};
