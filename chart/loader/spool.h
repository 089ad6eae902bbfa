// Spool: bytes written once in pieces and read back once, in the same pieces and order. It grows
// by blocks, so nothing written is ever copied and no freed block is left behind while it grows.
// Each piece lies in one block, so a reader gets it in one place. A block holds its own link to
// the next, so that a spool of one block costs one allocation.
#pragma once

#include <cstddef>

class Spool {
  // The bytes follow the head; pieces of whole 8-byte words stay aligned to 8, as the head is.
  struct Block {
    Block* next;
    std::size_t size;
    std::size_t used;
    char* Bytes() { return reinterpret_cast<char*>(this + 1); }
  };

 public:
  Spool() = default;
  ~Spool();
  Spool(const Spool&) = delete;
  Spool& operator=(const Spool&) = delete;

  // Room for a piece of `bytes` right after the last one, or in a new block; null when memory
  // runs out. The piece is the caller's to fill until the next Append.
  void* Append(std::size_t bytes) {
    if (last_ == nullptr || last_->size - last_->used < bytes) return AppendToNewBlock(bytes);
    void* piece = last_->Bytes() + last_->used;
    last_->used += bytes;
    return piece;
  }
  // Makes the last piece appended `bytes` shorter: a piece can be appended at the most it may
  // need and cut to what it holds.
  void GiveBack(std::size_t bytes) { last_->used -= bytes; }

  // Reads the pieces in the order they were appended. Take asks for the next piece whole, or
  // for its start and then its rest, at the sizes the pieces ended up with; null after the last.
  class Reader {
   public:
    explicit Reader(const Spool& spool) : next_(spool.first_) {}
    const void* Take(std::size_t bytes) {
      if (static_cast<std::size_t>(end_ - at_) < bytes && !NextBlock()) return nullptr;
      const char* piece = at_;
      at_ += bytes;
      return piece;
    }

   private:
    bool NextBlock();

    Block* next_;  // the block after the one being read
    const char* at_ = nullptr;
    const char* end_ = nullptr;  // of the pieces in the block being read
  };

 private:
  void* AppendToNewBlock(std::size_t bytes);

  Block* first_ = nullptr;
  Block* last_ = nullptr;
};
