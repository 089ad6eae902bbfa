// ImagePrefetch: the image files of one chart read and decoded on the platform's worker pool,
// each into a CDIB of its own, while the loading thread places them in their slots in id
// order (CDDraw::PlaceImage). Only the loading thread touches the slots and writes the log,
// so the slots and the log are those of a load without prefetching.
//
// Every file is queued at Start: the images all end up in their slots anyway, so decoding
// them early holds no memory a load alone would not. A file no worker has started on when it
// is taken is loaded by the loading thread; with one processor nothing is loaded ahead.
// Used from the loading thread; each worker touches only its own entry.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/kernel32/thread_pool.h"
#include "video/dib.h"

class ImagePrefetch {
 public:
  ImagePrefetch();
  ~ImagePrefetch();  // cancels what has not started, waits for what runs
  ImagePrefetch(const ImagePrefetch&) = delete;
  ImagePrefetch& operator=(const ImagePrefetch&) = delete;

  // The file for slot `id`, in increasing id order, before Start.
  void Add(int id, const char* name);
  void Start();
  // The image for slot `id` (loaded or not: its nLoadError says), made ahead or loaded now;
  // the caller owns it. Null when memory runs out. In increasing id order.
  CDIB* Take(int id, const char* name);

 private:
  struct Entry {
    int id;
    std::string name;
    std::unique_ptr<CDIB> image;
    PTP_WORK work;
    bool loaded = false;  // set by the worker's run; read once the run is waited for
  };
  static void Load(PTP_CALLBACK_INSTANCE instance, LPVOID context, PTP_WORK work);

  std::vector<std::unique_ptr<Entry>> entries_;
  bool ahead_;             // whether workers load at all
  std::size_t next_ = 0;   // the first entry not yet taken
};
