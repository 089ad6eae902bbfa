// ImagePrefetch: the image files of one chart read and decoded on the platform's worker pool,
// each into a CDIB of its own, while the loading thread places them in their slots in id order
// (CDDraw::PlaceImage). Only the loading thread touches the slots and writes the log, and it
// settles what each slot gets in id order, so the slots and the log are those of a load without
// prefetching, whatever the threads' timing.
//
// With a cache (decoded_image_cache.h), a file is read and decoded once however many slots name
// it: a slot whose file the cache holds gets an image over the entry's bytes, and only the first
// slot of each file not yet in it is loaded ahead.
//
// The chart's images are held to their budget (image_budget.h) as a load in id order holds
// them: a file whose image would take what is held past the budget is refused with one line,
// before its bytes are allocated, and is not read again for a later id. The bytes held and
// those counted ahead (loaded ahead, kept from the chart before, or being loaded here) never
// pass the budget together: a worker allocates only within what they leave, and when the loading
// thread needs room that they hold, loading ahead stops and what was loaded ahead is let go. So
// a worker's image always fits when its slot comes, and the images never take more than the
// budget.
//
// A movie is opened by the loading thread when its slot comes (TakeMovie), never ahead, and
// each slot opens its own (a slot's picture is the one its movie showed last): every slot counts
// what its movie holds (MovieHeldBytes) within the same budget, its file refused as an image's.
//
// Every file is queued at Start. A file no worker has started on is loaded by the loading thread;
// with one processor nothing is loaded ahead.
// Used from the loading thread; each worker touches only its own entry, and the counts of bytes
// under their lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/kernel32/file_names.h"
#include "platform/kernel32/thread_pool.h"
#include "video/decoded_image_cache.h"
#include "video/dib.h"
#include "video/movie.h"

class ImagePrefetch {
 public:
  // Without a cache, every slot loads its file.
  explicit ImagePrefetch(DecodedImageCache* cache = nullptr);
  ~ImagePrefetch();  // cancels what has not started, waits for what runs
  ImagePrefetch(const ImagePrefetch&) = delete;
  ImagePrefetch& operator=(const ImagePrefetch&) = delete;

  // The file for slot `id`, in increasing id order, before Start.
  void Add(int id, const char* name);
  // The cache keeps only the files added, then the loading ahead begins.
  void Start();
  // The image for slot `id` (loaded or not: its nLoadError says), made ahead, shared or loaded
  // now; the caller owns it. Null when memory runs out. In increasing id order.
  CDIB* Take(int id, const char* name);
  // The movie for the next slot, opened now within the budget (loaded or not: its nLoadError
  // says); the caller owns it. Null when memory runs out. Movies are not added; their slots come
  // in increasing id order with Take's.
  CMovie* TakeMovie(const char* name);

 private:
  struct Named {
    int id;
    std::string path;  // what the name resolves to
    FileIdentity file;
  };
  struct Entry {
    ImagePrefetch* owner;
    int id;
    std::string name;
    std::unique_ptr<CDIB> image;
    PTP_WORK work;
    // Set by the worker's run; read once the run is waited for.
    bool loaded = false;              // the run went as far as a load here would, the budget aside
    std::uint64_t admittedBytes = 0;  // what the budget let the run allocate, counted ahead
  };
  static void Load(PTP_CALLBACK_INSTANCE instance, LPVOID context, PTP_WORK work);
  bool AdmitAhead(Entry& entry, std::uint64_t bytes);
  bool AdmitHere(std::uint64_t bytes, std::uint64_t& reserved);
  CDIB* Share(const Named& named);
  CDIB* LoadHere(const char* name, const Named* named);
  CDIB* Keep(CDIB* image, std::uint64_t aheadBytes, const Named* named);
  CDIB* Refuse(const char* name, const Named* named);
  void RefuseFile(const char* name, const FileIdentity* file);
  void Hold(std::uint64_t aheadBytes, std::uint64_t heldBytes);
  void StopAhead();
  void LetGoAhead(Entry& entry);
  void ReleaseAhead(std::uint64_t bytes);
  bool DecodedBefore(const FileIdentity& file) const;
  static bool Contains(const std::vector<FileIdentity>& files, const FileIdentity& file);
  const Named* NamedOf(int id);
  Entry* EntryOf(int id);
  void Drop(std::size_t index);

  DecodedImageCache* cache_;
  std::vector<Named> named_;  // the slots whose files have an identity, in id order
  std::size_t nextNamed_ = 0;
  std::vector<std::unique_ptr<Entry>> entries_;
  bool ahead_;             // whether workers load at all
  std::size_t next_ = 0;   // the first entry not yet taken
  const std::uint64_t budgetBytes_;
  std::mutex countsLock_;
  std::uint64_t heldBytes_ = 0;   // of the images taken so far, each file once; written here only
  std::uint64_t aheadBytes_ = 0;  // loaded ahead or kept from before, not yet taken
  std::vector<FileIdentity> counted_;  // the files whose bytes heldBytes_ holds
  std::vector<FileIdentity> refused_;  // the files refused for the budget
};
