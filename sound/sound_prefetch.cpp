#include "sound/sound_prefetch.h"

#include "sound/debug_log.h"

namespace {

// Enough work queued that no worker waits for the loading thread to hand out the next file,
// even while the loading thread waits for a long sound at the head of the window.
constexpr DWORD kFilesAheadPerWorker = 8;

std::size_t WindowFor(DWORD workers) { return workers < 2 ? 0 : static_cast<std::size_t>(workers) * kFilesAheadPerWorker; }

}  // namespace

SoundPrefetch::SoundPrefetch() : window_(WindowFor(ThreadpoolWorkerCount())) {}

SoundPrefetch::~SoundPrefetch() {
  for (std::size_t index = next_; index < entries_.size(); ++index) Drop(index);
}

void SoundPrefetch::Add(int id, const char* name) {
  if (window_ == 0) return;
  auto entry = std::make_unique<Entry>();
  entry->id = id;
  entry->name = name;
  entry->work = CreateThreadpoolWork(&SoundPrefetch::Decode, entry.get(), nullptr);
  if (entry->work != nullptr) entries_.push_back(std::move(entry));
}

void SoundPrefetch::Start() { SubmitUpTo(window_); }

int SoundPrefetch::Load(CDSBuffer& sound, int id) {
  Entry* entry = Take(id);
  sound.pAhead = entry != nullptr ? &entry->decoded : nullptr;
  const int result = sound.Load();
  sound.pAhead = nullptr;
  if (entry != nullptr) Drop(next_ - 1);
  return result;
}

// The worker's run: the loaders on a sound of its own, with no device and nothing logged.
void SoundPrefetch::Decode(PTP_CALLBACK_INSTANCE, LPVOID context, PTP_WORK) {
  Entry& entry = *static_cast<Entry*>(context);
  DebugLogMute mute;
  CDSBuffer sound(nullptr);
  sound.SetFileName(entry.name.c_str());
  entry.decoded.bRecording = true;
  sound.pAhead = &entry.decoded;
  sound.Load();
  sound.pAhead = nullptr;
  entry.decoded.bRecording = false;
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

void SoundPrefetch::SubmitUpTo(std::size_t end) {
  for (; submitted_ < end && submitted_ < entries_.size(); ++submitted_) SubmitThreadpoolWork(entries_[submitted_]->work);
}
