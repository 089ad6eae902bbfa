/*
 * Queues copied chunks and writes them to the pipe in order, resuming a partly written one where
 * the last write stopped.
 */
#include "tools/velmora-render/pipe_queue.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

void PipeQueue::Push(const void* rows, std::size_t rowBytes, std::size_t count, std::size_t strideBytes) {
  std::vector<char> chunk;
  if (!spare_.empty()) {
    chunk.swap(spare_.back());
    spare_.pop_back();
  }
  chunk.resize(rowBytes * count);
  const char* in = static_cast<const char*>(rows);
  for (std::size_t i = 0; i < count; ++i) std::memcpy(chunk.data() + i * rowBytes, in + i * strideBytes, rowBytes);
  chunks_.push_back(std::move(chunk));
}

bool PipeQueue::Send() {
  while (!chunks_.empty()) {
    std::vector<char>& front = chunks_.front();
    const ssize_t n = write(fd_, front.data() + sentOfFront_, front.size() - sentOfFront_);
    // EAGAIN means the pipe is full, which is no failure: the rest waits for a later call. Any
    // other error returns false.
    if (n < 0) return errno == EAGAIN;
    sentOfFront_ += static_cast<std::size_t>(n);
    if (sentOfFront_ < front.size()) return true;
    spare_.push_back(std::move(front));
    chunks_.pop_front();
    sentOfFront_ = 0;
  }
  return true;
}
