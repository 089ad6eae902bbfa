// Spool: bytes written once in pieces and read back once, in the same pieces and order. It grows
// by blocks, so nothing written is ever copied and no freed block is left behind while it grows.
// Each piece lies in one block, so a reader gets it in one place.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

class Spool {
  struct Block {
    std::unique_ptr<char[]> bytes;
    std::size_t size;
    std::size_t used;
  };

 public:
  // Room for a piece of `bytes` right after the last one, or in a new block; null when memory
  // runs out. The piece is the caller's to fill until the next Append.
  void* Append(std::size_t bytes) {
    if (blocks_.empty() || blocks_.back().size - blocks_.back().used < bytes) {
      return AppendToNewBlock(bytes);
    }
    Block& last = blocks_.back();
    void* piece = last.bytes.get() + last.used;
    last.used += bytes;
    return piece;
  }
  // Makes the last piece appended `bytes` shorter: a piece can be appended at the most it may
  // need and cut to what it holds.
  void GiveBack(std::size_t bytes) { blocks_.back().used -= bytes; }

  // Reads the pieces in the order they were appended. Take asks for the next piece whole, or
  // for its start and then its rest, at the sizes the pieces ended up with; null after the last.
  class Reader {
   public:
    explicit Reader(const Spool& spool) : blocks_(spool.blocks_) {}
    const void* Take(std::size_t bytes) {
      if (static_cast<std::size_t>(end_ - at_) < bytes && !NextBlock()) return nullptr;
      const char* piece = at_;
      at_ += bytes;
      return piece;
    }

   private:
    bool NextBlock();

    const std::vector<Block>& blocks_;
    std::size_t next_ = 0;  // the block after the one being read
    const char* at_ = nullptr;
    const char* end_ = nullptr;  // of the pieces in the block being read
  };

 private:
  void* AppendToNewBlock(std::size_t bytes);

  std::vector<Block> blocks_;
};
