#include "video/image_prefetch.h"

#include <new>

#include "platform/kernel32/console_control.h"

ImagePrefetch::ImagePrefetch() : ahead_(ThreadpoolWorkerCount() > 1) {}

ImagePrefetch::~ImagePrefetch() {
  for (std::size_t index = next_; index < entries_.size(); ++index) CloseThreadpoolWork(entries_[index]->work);
}

void ImagePrefetch::Add(int id, const char* name) {
  if (!ahead_) return;
  auto entry = std::make_unique<Entry>();
  entry->id = id;
  entry->name = name;
  entry->image.reset(new (std::nothrow) CDIB);
  if (entry->image == nullptr) return;
  entry->work = CreateThreadpoolWork(&ImagePrefetch::Load, entry.get(), nullptr);
  if (entry->work != nullptr) entries_.push_back(std::move(entry));
}

void ImagePrefetch::Start() {
  for (const auto& entry : entries_) SubmitThreadpoolWork(entry->work);
}

// Once a console control event waits, the load is about to give up: the file is left as if no
// worker had started on it.
void ImagePrefetch::Load(PTP_CALLBACK_INSTANCE, LPVOID context, PTP_WORK) {
  if (ConsoleCtrlEventWaiting()) return;
  Entry& entry = *static_cast<Entry*>(context);
  entry.image->LoadFile(entry.name.c_str());
  entry.loaded = true;
}

CDIB* ImagePrefetch::Take(int id, const char* name) {
  while (next_ < entries_.size() && entries_[next_]->id < id) CloseThreadpoolWork(entries_[next_++]->work);
  if (next_ < entries_.size() && entries_[next_]->id == id) {
    Entry& entry = *entries_[next_++];
    // A file no worker has started on is loaded here rather than waited for.
    WaitForThreadpoolWorkCallbacks(entry.work, TRUE);
    CloseThreadpoolWork(entry.work);
    if (!entry.loaded) entry.image->LoadFile(name);
    return entry.image.release();
  }
  CDIB* image = new (std::nothrow) CDIB;
  if (image != nullptr) image->LoadFile(name);
  return image;
}
