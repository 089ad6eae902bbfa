/*
 * Maps a file's identity and the current output format to a DirectSound buffer of which the entry
 * owns one reference. Put and Take both go through DuplicateSoundBuffer, so a slot and its entry
 * release their buffers independently. Entry holds a raw pointer, so KeepOnly and Clear must call
 * Release before they erase.
 */
#include "sound/decoded_sound_cache.h"

#include <algorithm>

#include "sound/debug_log.h"

DecodedSoundCache::~DecodedSoundCache() { Clear(); }

DecodedSoundCache::Key DecodedSoundCache::KeyFor(const FileIdentity& file) const {
  // Reads output_ at each call: once the format changes, older entries stop matching, and the next
  // KeepOnly releases them.
  return Key{file, output_.wFormatTag, output_.nChannels, output_.wBitsPerSample, output_.nSamplesPerSec};
}

void DecodedSoundCache::KeepOnly(const std::vector<FileIdentity>& named) {
  std::vector<Key> kept;
  kept.reserve(named.size());
  for (const FileIdentity& file : named) kept.push_back(KeyFor(file));
  // binary_search below needs sorted keys; a file named twice does no harm.
  std::sort(kept.begin(), kept.end());
  for (auto entry = entries_.begin(); entry != entries_.end();) {
    if (std::binary_search(kept.begin(), kept.end(), entry->first)) {
      ++entry;
      continue;
    }
    entry->second.pDSB->Release();
    entry = entries_.erase(entry);
  }
}

bool DecodedSoundCache::Has(const FileIdentity& file) const { return entries_.count(KeyFor(file)) != 0; }

bool DecodedSoundCache::Take(CDSBuffer& sound, const FileIdentity& file) const {
  const auto found = entries_.find(KeyFor(file));
  if (found == entries_.end() || sound.pDS == nullptr) return false;
  IDirectSoundBuffer* duplicate = nullptr;
  // Duplicating before Term lets a failure return with the slot's old sound intact.
  if (sound.pDS->DuplicateSoundBuffer(found->second.pDSB, &duplicate) != DS_OK) return false;
  const Entry& entry = found->second;
  sound.Term();
  sound.pDSB = duplicate;
  sound.pDSBNew = duplicate;
  sound.wfxPcm = entry.wfxPcm;
  sound.nBufferBytes = entry.nBufferBytes;
  sound.nSrcBytes = entry.nSrcBytes;
  sound.nPcmBytes = entry.nPcmBytes;
  sound.nKind = entry.nKind;
  for (const std::string& line : entry.logged) DebugLog("%s", line.c_str());
  return true;
}

void DecodedSoundCache::Put(const CDSBuffer& sound, const FileIdentity& file,
                            const std::vector<std::string>& logged) {
  const Key key = KeyFor(file);
  // An existing entry is ruled out before duplicating, since overwriting it would lose its
  // reference without a Release.
  if (sound.pDSB == nullptr || sound.pDS == nullptr || entries_.count(key) != 0) return;
  IDirectSoundBuffer* duplicate = nullptr;
  if (sound.pDS->DuplicateSoundBuffer(sound.pDSB, &duplicate) != DS_OK) return;
  entries_[key] = Entry{duplicate, sound.wfxPcm, sound.nBufferBytes, sound.nSrcBytes, sound.nPcmBytes, sound.nKind, logged};
}

void DecodedSoundCache::Clear() {
  for (auto& entry : entries_) entry.second.pDSB->Release();
  entries_.clear();
}
