#include "sound/sound_prefetch.h"

#include <algorithm>

#include "platform/kernel32/console_control.h"
#include "sound/debug_log.h"
#include "sound/sound_budget.h"

namespace {

// Enough work queued that no worker waits for the loading thread to hand out the next file,
// even while the loading thread waits for a long sound at the head of the window.
constexpr DWORD kFilesAheadPerWorker = 8;

std::size_t WindowFor(DWORD workers) { return workers < 2 ? 0 : static_cast<std::size_t>(workers) * kFilesAheadPerWorker; }

}  // namespace

SoundPrefetch::SoundPrefetch(DecodedSoundCache* cache)
    : cache_(cache), window_(WindowFor(ThreadpoolWorkerCount())), budgetBytes_(ChartSoundBudgetBytes()) {}

SoundPrefetch::~SoundPrefetch() {
  for (std::size_t index = next_; index < entries_.size(); ++index) Drop(index);
}

void SoundPrefetch::Add(int id, const char* name) { added_.push_back(Added{id, name, {}, false}); }

void SoundPrefetch::Enter(const Added& added) {
  const bool decodedElsewhere = added.known && DecodedBefore(added.file);
  if (added.known) {
    named_.push_back(Named{added.id, added.file});
    namedFiles_.insert(added.file);
  }
  if (window_ == 0 || decodedElsewhere) return;
  auto entry = std::make_unique<Entry>();
  entry->id = added.id;
  entry->name = added.name;
  entry->work = CreateThreadpoolWork(&SoundPrefetch::Decode, entry.get(), nullptr);
  if (entry->work != nullptr) entries_.push_back(std::move(entry));
}

void SoundPrefetch::Start() {
  if (cache_ != nullptr) LookUpAll();
  for (const Added& added : added_) Enter(added);
  added_ = {};
  if (cache_ != nullptr) {
    std::vector<FileIdentity> files;
    for (const Named& named : named_) files.push_back(named.file);
    cache_->KeepOnly(files);
  }
  SubmitUpTo(window_);
}

int SoundPrefetch::Load(CDSBuffer& sound, int id) {
  const FileIdentity* file = FileOf(id);
  const bool counted = file != nullptr && Contains(counted_, *file);
  const bool refused = file != nullptr && Contains(refused_, *file);
  if (refused || (!counted && heldBytes_ >= budgetBytes_)) return RefuseOverBudget(sound, file);
  if (file != nullptr && cache_->Take(sound, *file)) {
    sound.SetFileName(SoundFileToLoad(sound.szFileName).c_str());
    return Count(sound, file, counted);
  }
  Entry* entry = Take(id);
  DebugLogRecorder logged;
  const int result = LoadSlot(sound, entry, file);
  if (entry != nullptr) Drop(next_ - 1);
  if (result != 0 || Count(sound, file, counted) != 0) return 1;
  if (file != nullptr) cache_->Put(sound, *file, logged.Lines());
  return 0;
}

// A load made ahead is taken when it is of the slot's name and of the file the cache knows.
int SoundPrefetch::LoadSlot(CDSBuffer& sound, Entry* entry, const FileIdentity* file) {
  const bool kept = entry != nullptr && entry->decoded.bLoaded && entry->name == sound.szFileName &&
                    (file == nullptr || *file == entry->decoded.file);
  return kept ? AdoptLoadedAhead(sound, entry->decoded) : sound.Load();
}

// A file's bytes count once, when its first slot loads; a sound past the budget is let go.
int SoundPrefetch::Count(CDSBuffer& sound, const FileIdentity* file, bool counted) {
  if (counted) return 0;
  if (heldBytes_ + sound.nBufferBytes > budgetBytes_) {
    sound.Term();
    return RefuseOverBudget(sound, file);
  }
  heldBytes_ += sound.nBufferBytes;
  if (file != nullptr) counted_.insert(*file);
  return 0;
}

// One line for each file refused.
int SoundPrefetch::RefuseOverBudget(const CDSBuffer& sound, const FileIdentity* file) {
  if (file != nullptr && Contains(refused_, *file)) return 1;
  if (file != nullptr) refused_.insert(*file);
  DebugLog("CDSBuffer::Load %s refused: the chart's sounds would take more than %llu MiB (VELMORA_SOUND_BUDGET_MB)\n",
           sound.szFileName, static_cast<unsigned long long>(budgetBytes_ >> 20));
  return 1;
}

// The worker's run. Once a console control event waits, the load is about to give up: the file
// is left as if no worker had started on it.
void SoundPrefetch::Decode(PTP_CALLBACK_INSTANCE, LPVOID context, PTP_WORK) {
  if (ConsoleCtrlEventWaiting()) return;
  Entry& entry = *static_cast<Entry*>(context);
  LoadAhead(entry.name, entry.decoded);
}

// A stat or two for each file, which with many files would be a good part of the loading
// thread's own work: the workers take runs of the files, a few runs each.
void SoundPrefetch::LookUpAll() {
  const std::size_t runs = std::min(added_.size(), window_);
  std::vector<Lookup> lookups(runs);
  for (std::size_t run = 0; run < runs; ++run) {
    Lookup& lookup = lookups[run];
    lookup.begin = added_.data() + added_.size() * run / runs;
    lookup.end = added_.data() + added_.size() * (run + 1) / runs;
    lookup.work = CreateThreadpoolWork(&SoundPrefetch::LookUp, &lookup, nullptr);
    if (lookup.work != nullptr) SubmitThreadpoolWork(lookup.work);
  }
  for (Lookup& lookup : lookups) {
    if (lookup.work == nullptr) {
      LookUp(nullptr, &lookup, nullptr);
      continue;
    }
    WaitForThreadpoolWorkCallbacks(lookup.work, FALSE);
    CloseThreadpoolWork(lookup.work);
  }
  if (runs == 0) {
    for (Added& added : added_) LookUp(added);
  }
}

void SoundPrefetch::LookUp(PTP_CALLBACK_INSTANCE, LPVOID context, PTP_WORK) {
  const Lookup& lookup = *static_cast<const Lookup*>(context);
  for (Added* added = lookup.begin; added != lookup.end; ++added) LookUp(*added);
}

void SoundPrefetch::LookUp(Added& added) {
  added.known = GetFileIdentity(SoundFileToLoad(added.name.c_str()).c_str(), &added.file);
}

// Only the first slot of a file is decoded ahead; the others find it in the cache by then. A
// file the cache holds already is not decoded at all.
bool SoundPrefetch::DecodedBefore(const FileIdentity& file) const {
  return cache_->Has(file) || Contains(namedFiles_, file);
}

const FileIdentity* SoundPrefetch::FileOf(int id) {
  while (nextNamed_ < named_.size() && named_[nextNamed_].id < id) ++nextNamed_;
  if (nextNamed_ >= named_.size() || named_[nextNamed_].id != id) return nullptr;
  return &named_[nextNamed_].file;
}

// Entries that precede `id` were never asked for: they are dropped with what they decoded.
SoundPrefetch::Entry* SoundPrefetch::Take(int id) {
  while (next_ < entries_.size() && entries_[next_]->id < id) Drop(next_++);
  if (next_ >= entries_.size() || entries_[next_]->id != id) return nullptr;
  Entry* entry = entries_[next_++].get();
  WaitForThreadpoolWorkCallbacks(entry->work, TRUE);
  SubmitUpTo(next_ + window_);
  return entry;
}

// The entry's work is cancelled or waited for before its record goes.
void SoundPrefetch::Drop(std::size_t index) {
  CloseThreadpoolWork(entries_[index]->work);
  entries_[index].reset();
}

// Nothing more is decoded ahead once the budget is spent: what follows is refused.
void SoundPrefetch::SubmitUpTo(std::size_t end) {
  if (heldBytes_ >= budgetBytes_) return;
  for (; submitted_ < end && submitted_ < entries_.size(); ++submitted_) SubmitThreadpoolWork(entries_[submitted_]->work);
}
