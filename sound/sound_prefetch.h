// SoundPrefetch: the sound files of one chart decoded on the platform's worker pool ahead of
// the loading thread, which loads every slot itself, in id order, and takes each file's decode
// as its loader reaches that step (decode_ahead.h). Sound buffers are created, filled and
// stored only by the loading thread, and the log lines are only its own, so the slots, their
// buffers and the log are those of a load without prefetching.
//
// At most a window of files (eight for each worker) is decoded ahead of the slot being loaded.
// What is decoded ahead becomes the buffers' bytes, so the memory held ahead is mostly that of
// buffers to come, early. A slot whose file no worker has started yet is cancelled and decoded
// by the loading thread. With one processor nothing is decoded ahead.
// Used from the loading thread; the workers touch only their own entries.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/kernel32/thread_pool.h"
#include "sound/decode_ahead.h"
#include "sound/sound_buffer.h"

class SoundPrefetch {
 public:
  SoundPrefetch();
  ~SoundPrefetch();  // cancels what has not started, waits for what runs
  SoundPrefetch(const SoundPrefetch&) = delete;
  SoundPrefetch& operator=(const SoundPrefetch&) = delete;

  // The file for slot `id`, in increasing id order, before Start.
  void Add(int id, const char* name);
  void Start();
  // sound.Load() with the decode made ahead for slot `id`, if any; in increasing id order.
  int Load(CDSBuffer& sound, int id);

 private:
  struct Entry {
    int id;
    std::string name;
    DecodedAhead decoded;
    PTP_WORK work;
  };
  static void Decode(PTP_CALLBACK_INSTANCE instance, LPVOID context, PTP_WORK work);
  Entry* Take(int id);
  void Drop(std::size_t index);
  void SubmitUpTo(std::size_t end);

  std::vector<std::unique_ptr<Entry>> entries_;
  std::size_t window_;     // entries decoded ahead of the one being loaded; 0 when none are
  std::size_t next_ = 0;   // the first entry not yet taken
  std::size_t submitted_ = 0;
};
