#include "video/image_prefetch.h"

#include <algorithm>
#include <new>

#include "platform/kernel32/console_control.h"
#include "sound/debug_log.h"
#include "video/image_budget.h"

ImagePrefetch::ImagePrefetch(DecodedImageCache* cache)
    : cache_(cache), ahead_(ThreadpoolWorkerCount() > 1), budgetBytes_(ChartImageBudgetBytes()) {}

ImagePrefetch::~ImagePrefetch() {
  for (std::size_t index = next_; index < entries_.size(); ++index) CloseThreadpoolWork(entries_[index]->work);
}

void ImagePrefetch::Add(int id, const char* name) {
  Named named{id, {}, {}};
  const bool known =
      cache_ != nullptr && FindImageFile(name, named.path) && GetFileIdentity(named.path.c_str(), &named.file);
  const bool decodedElsewhere = known && DecodedBefore(named.file);
  if (known) named_.push_back(std::move(named));
  if (!ahead_ || decodedElsewhere) return;
  auto entry = std::make_unique<Entry>();
  entry->owner = this;
  entry->id = id;
  entry->name = name;
  entry->image.reset(new (std::nothrow) CDIB);
  if (entry->image == nullptr) return;
  entry->work = CreateThreadpoolWork(&ImagePrefetch::Load, entry.get(), nullptr);
  if (entry->work != nullptr) entries_.push_back(std::move(entry));
}

// The images kept from the chart before count as loaded ahead until their slots take them; all
// of them go when they do not fit a budget lowered since.
void ImagePrefetch::Start() {
  if (cache_ != nullptr) {
    std::vector<FileIdentity> files;
    for (const Named& named : named_) files.push_back(named.file);
    cache_->KeepOnly(files);
    if (cache_->Bytes() > budgetBytes_) cache_->Clear();
    aheadBytes_ = cache_->Bytes();
  }
  for (const auto& entry : entries_) SubmitThreadpoolWork(entry->work);
}

// The worker's run. A run the budget stops leaves the file to the loading thread, which knows
// what the slots before it took. Once a console control event waits, the load is about to give
// up: the file is left as if no worker had started on it.
void ImagePrefetch::Load(PTP_CALLBACK_INSTANCE, LPVOID context, PTP_WORK) {
  if (ConsoleCtrlEventWaiting()) return;
  Entry& entry = *static_cast<Entry*>(context);
  entry.image->LoadFile(entry.name.c_str(), [&entry](std::uint64_t bytes) { return entry.owner->AdmitAhead(entry, bytes); });
  entry.loaded = entry.image->nLoadError != kDibOverBudget;
}

bool ImagePrefetch::AdmitAhead(Entry& entry, std::uint64_t bytes) {
  std::lock_guard<std::mutex> hold(countsLock_);
  if (heldBytes_ + aheadBytes_ + bytes > budgetBytes_) return false;
  aheadBytes_ += bytes;
  entry.admittedBytes = bytes;
  return true;
}

CDIB* ImagePrefetch::Take(int id, const char* name) {
  const Named* named = NamedOf(id);
  Entry* entry = EntryOf(id);
  if (named != nullptr && Contains(refused_, named->file)) return Refuse(name, named);
  if (named != nullptr && Contains(counted_, named->file)) return Share(*named);
  // A file the chart before loaded, unchanged since: its bytes, held already, were counted ahead.
  if (named != nullptr && cache_->BytesOf(named->file) != 0) {
    return Keep(Share(*named), cache_->BytesOf(named->file), named);
  }
  // What the budget let a worker allocate was within what the slots before left: the bytes
  // counted ahead include it.
  if (entry != nullptr && entry->loaded) return Keep(entry->image.release(), entry->admittedBytes, named);
  return LoadHere(name, named);
}

// Null when memory runs out, as it did when the cache could not keep the file.
CDIB* ImagePrefetch::Share(const Named& named) {
  CDIB* image = new (std::nothrow) CDIB;
  if (image == nullptr || cache_->Take(*image, named.file, named.path.c_str())) return image;
  delete image;
  return nullptr;
}

CDIB* ImagePrefetch::LoadHere(const char* name, const Named* named) {
  CDIB* image = new (std::nothrow) CDIB;
  if (image == nullptr) return nullptr;
  std::uint64_t reserved = 0;
  image->LoadFile(name, [this, &reserved](std::uint64_t bytes) { return AdmitHere(bytes, reserved); });
  if (image->nLoadError != kDibOverBudget) return Keep(image, reserved, named);
  delete image;
  return Refuse(name, named);
}

// The decision a load in id order makes. The room that the loads ahead hold is taken back when
// this load needs it.
bool ImagePrefetch::AdmitHere(std::uint64_t bytes, std::uint64_t& reserved) {
  std::unique_lock<std::mutex> hold(countsLock_);
  if (heldBytes_ + bytes > budgetBytes_) return false;
  if (heldBytes_ + aheadBytes_ + bytes > budgetBytes_) {
    hold.unlock();
    StopAhead();
    hold.lock();
  }
  aheadBytes_ += bytes;
  reserved = bytes;
  return true;
}

// The bytes counted ahead for an image become held when it loaded, in one step, so that no
// worker takes the room between; its file counts once and the cache keeps it.
CDIB* ImagePrefetch::Keep(CDIB* image, std::uint64_t aheadBytes, const Named* named) {
  const bool loaded = image != nullptr && image->pData != nullptr;
  Hold(aheadBytes, loaded ? image->nSize : 0);
  if (!loaded || named == nullptr) return image;
  counted_.push_back(named->file);
  cache_->Put(*image, named->file);
  return image;
}

void ImagePrefetch::Hold(std::uint64_t aheadBytes, std::uint64_t heldBytes) {
  std::lock_guard<std::mutex> hold(countsLock_);
  aheadBytes_ -= aheadBytes;
  heldBytes_ += heldBytes;
}

// A movie's bytes are its slot's own: they count for every slot, never shared. A file the budget
// refused is not opened again.
CMovie* ImagePrefetch::TakeMovie(const char* name) {
  std::string path;
  FileIdentity file{};
  const bool known = FindImageFile(name, path) && GetFileIdentity(path.c_str(), &file);
  CMovie* movie = new (std::nothrow) CMovie;
  if (movie == nullptr) return nullptr;
  if (known && Contains(refused_, file)) {
    movie->nLoadError = kDibOverBudget;
    return movie;
  }
  std::uint64_t reserved = 0;
  movie->Open(name, [this, &reserved](std::uint64_t bytes) { return AdmitHere(bytes, reserved); });
  if (movie->nLoadError == kDibOverBudget) RefuseFile(name, known ? &file : nullptr);
  Hold(reserved, movie->nLoadError == kDibLoaded ? reserved : 0);
  return movie;
}

// One line for each file refused; the slot gets an empty image that says why.
CDIB* ImagePrefetch::Refuse(const char* name, const Named* named) {
  RefuseFile(name, named != nullptr ? &named->file : nullptr);
  CDIB* image = new (std::nothrow) CDIB;
  if (image != nullptr) image->nLoadError = kDibOverBudget;
  return image;
}

// The line, the first time the file is refused.
void ImagePrefetch::RefuseFile(const char* name, const FileIdentity* file) {
  if (file != nullptr && Contains(refused_, *file)) return;
  if (file != nullptr) refused_.push_back(*file);
  DebugLog("CDDraw::LoadBmp %s refused: the chart's images would take more than %llu MiB (VELMORA_IMAGE_BUDGET_MB)\n",
           name, static_cast<unsigned long long>(budgetBytes_ >> 20));
}

// Nothing more is loaded ahead; what was, and what the cache kept for slots still to come, is
// let go, to be loaded again by the loading thread when its slot comes.
void ImagePrefetch::StopAhead() {
  for (std::size_t index = next_; index < entries_.size(); ++index) {
    WaitForThreadpoolWorkCallbacks(entries_[index]->work, TRUE);
    LetGoAhead(*entries_[index]);
  }
  for (std::size_t index = nextNamed_; index < named_.size(); ++index) {
    const FileIdentity& file = named_[index].file;
    if (Contains(counted_, file)) continue;
    ReleaseAhead(cache_->BytesOf(file));
    cache_->Forget(file);
  }
}

void ImagePrefetch::LetGoAhead(Entry& entry) {
  ReleaseAhead(entry.admittedBytes);
  entry.admittedBytes = 0;
  entry.loaded = false;
  entry.image->Clear();
}

void ImagePrefetch::ReleaseAhead(std::uint64_t bytes) {
  std::lock_guard<std::mutex> hold(countsLock_);
  aheadBytes_ -= bytes;
}

bool ImagePrefetch::Contains(const std::vector<FileIdentity>& files, const FileIdentity& file) {
  return std::find(files.begin(), files.end(), file) != files.end();
}

// Only the first slot of a file is loaded ahead; the others find it in the cache by then. A file
// the cache holds already is not loaded at all.
bool ImagePrefetch::DecodedBefore(const FileIdentity& file) const {
  if (cache_->BytesOf(file) != 0) return true;
  for (const Named& named : named_) {
    if (named.file == file) return true;
  }
  return false;
}

const ImagePrefetch::Named* ImagePrefetch::NamedOf(int id) {
  while (nextNamed_ < named_.size() && named_[nextNamed_].id < id) ++nextNamed_;
  if (nextNamed_ >= named_.size() || named_[nextNamed_].id != id) return nullptr;
  return &named_[nextNamed_];
}

// Entries that precede `id` were never asked for: they are dropped with what they loaded. A file
// no worker has started on is left to the loading thread rather than waited for.
ImagePrefetch::Entry* ImagePrefetch::EntryOf(int id) {
  while (next_ < entries_.size() && entries_[next_]->id < id) Drop(next_++);
  if (next_ >= entries_.size() || entries_[next_]->id != id) return nullptr;
  Entry* entry = entries_[next_++].get();
  WaitForThreadpoolWorkCallbacks(entry->work, TRUE);
  CloseThreadpoolWork(entry->work);
  return entry;
}

void ImagePrefetch::Drop(std::size_t index) {
  CloseThreadpoolWork(entries_[index]->work);
  ReleaseAhead(entries_[index]->admittedBytes);
  entries_[index].reset();
}
