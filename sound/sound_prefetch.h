// SoundPrefetch: the sound files of one chart loaded on the platform's worker pool ahead of
// the loading thread, which fills every slot itself, in id order: from the load made ahead
// when one was kept (decode_ahead.h), otherwise by loading the file there and then. Sound
// buffers are created and stored, and the log lines written, only by the loading thread, so
// the slots, their buffers and the log are those of a load without prefetching.
//
// With a cache (decoded_sound_cache.h), a file is decoded once however many slots name it: a
// slot whose file the cache holds takes its sound from there, and only the first slot of each
// file not yet in it is decoded ahead.
//
// The chart's decoded sound is held to its budget (sound_budget.h): a file whose sound would
// pass it is refused with one line, as is every file after the budget is spent, and nothing
// more is decoded ahead then.
//
// At most a window of files (eight for each worker) is loaded ahead of the slot being filled.
// What is loaded ahead becomes the buffers' bytes, so the memory held ahead is mostly that of
// buffers to come, early. A slot whose file no worker has started yet is cancelled and loaded
// by the loading thread. With one processor nothing is loaded ahead.
// Used from the loading thread; the workers touch only their own entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/kernel32/thread_pool.h"
#include "platform/kernel32/file_names.h"
#include "sound/decode_ahead.h"
#include "sound/decoded_sound_cache.h"
#include "sound/sound_buffer.h"

class SoundPrefetch {
 public:
  // Without a cache, every slot loads its file.
  explicit SoundPrefetch(DecodedSoundCache* cache = nullptr);
  ~SoundPrefetch();  // cancels what has not started, waits for what runs
  SoundPrefetch(const SoundPrefetch&) = delete;
  SoundPrefetch& operator=(const SoundPrefetch&) = delete;

  // The file for slot `id`, in increasing id order, before Start.
  void Add(int id, const char* name);
  // The files added are looked up (on the workers, when there are some), the cache keeps only
  // those files, then the decoding ahead begins.
  void Start();
  // What sound.Load() gives, made ahead for slot `id` when it was; in increasing id order.
  int Load(CDSBuffer& sound, int id);

 private:
  struct Named {
    int id;
    FileIdentity file;
  };
  struct Added {
    int id;
    std::string name;
    FileIdentity file;
    bool known;  // file is the identity of the file the name loads
  };
  // A run of added files looked up on one worker.
  struct Lookup {
    Added* begin;
    Added* end;
    PTP_WORK work;
  };
  // Files by identity, in an order of their own, so that each look-up is quick however many.
  struct IdentityOrder {
    bool operator()(const FileIdentity& a, const FileIdentity& b) const {
      return std::tie(a.device, a.inode, a.sizeBytes, a.modifiedNs) <
             std::tie(b.device, b.inode, b.sizeBytes, b.modifiedNs);
    }
  };
  using FileSet = std::set<FileIdentity, IdentityOrder>;
  struct Entry {
    int id;
    std::string name;
    DecodedAhead decoded;
    PTP_WORK work;
  };
  static void Decode(PTP_CALLBACK_INSTANCE instance, LPVOID context, PTP_WORK work);
  static void LookUp(PTP_CALLBACK_INSTANCE instance, LPVOID context, PTP_WORK work);
  static void LookUp(Added& added);
  void LookUpAll();
  void Enter(const Added& added);
  const FileIdentity* FileOf(int id);
  int Count(CDSBuffer& sound, const FileIdentity* file, bool counted);
  int RefuseOverBudget(const CDSBuffer& sound, const FileIdentity* file);
  static int LoadSlot(CDSBuffer& sound, Entry* entry, const FileIdentity* file);
  static bool Contains(const FileSet& files, const FileIdentity& file) { return files.count(file) != 0; }
  bool DecodedBefore(const FileIdentity& file) const;
  Entry* Take(int id);
  void Drop(std::size_t index);
  void SubmitUpTo(std::size_t end);

  DecodedSoundCache* cache_;
  std::vector<Added> added_;  // until Start
  std::vector<Named> named_;  // the slots whose files have an identity, in id order
  FileSet namedFiles_;        // their files
  std::size_t nextNamed_ = 0;
  std::vector<std::unique_ptr<Entry>> entries_;
  std::size_t window_;     // entries decoded ahead of the one being loaded; 0 when none are
  std::size_t next_ = 0;   // the first entry not yet taken
  std::size_t submitted_ = 0;
  std::uint64_t budgetBytes_;
  std::uint64_t heldBytes_ = 0;          // of the files loaded so far, each once
  FileSet counted_;  // the files whose bytes heldBytes_ holds
  FileSet refused_;  // the files refused for the budget
};
