// DecodedSoundCache: the decoded sounds of the chart last loaded, kept by the identity of their
// files, so that a file named by several ids is decoded once and a reload decodes again only
// the files that changed.
//
// How an entry lives:
//   - The first slot that loads a file whole (result 0) puts its buffer in: the entry keeps a
//     duplicate of it (IDirectSound::DuplicateSoundBuffer), never played nor written, with the
//     loaded sound's format and sizes. The key is the file's identity (FileIdentity: device,
//     inode, size, modification time in ns) and the output format the device mixes in, whose
//     converted copy the duplicates share too.
//   - Every later slot whose file has the same key takes a duplicate of the entry's buffer: its
//     own position, volume and play state, the same read-only bytes. The slot then looks as a
//     load of its own would leave it (buffer length, format, kind, sizes), and the lines that
//     load logged are logged again (an Ogg file's load logs the WAV loader's refusal).
//   - A chart's release of its sounds drops only the slots' references; the entries stay.
//   - A load first names every file it will load (KeepOnly): entries of those files stay for
//     its slots to take, the others go before anything is decoded, so memory never holds the
//     sounds of two charts beyond what they share.
//   - A file that failed, even part-way, is not kept: each slot that names it tries again and
//     logs its own lines, as a load without the cache does.
// CDSound owns the cache and empties it with the device. Used from the loading thread.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/dsound/dsound.h"
#include "platform/kernel32/file_names.h"
#include "sound/sound_buffer.h"

class DecodedSoundCache {
 public:
  DecodedSoundCache() = default;
  ~DecodedSoundCache();  // Clear
  DecodedSoundCache(const DecodedSoundCache&) = delete;
  DecodedSoundCache& operator=(const DecodedSoundCache&) = delete;

  // The device's mix format, a part of every key from now on.
  void SetOutputFormat(const WAVEFORMATEX& output) { output_ = output; }

  // Releases every entry whose file is not among `named`.
  void KeepOnly(const std::vector<FileIdentity>& named);
  // True when `file` has an entry.
  bool Has(const FileIdentity& file) const;
  // On a hit, sound (Term first) holds a duplicate of the entry's buffer and the fields of the
  // load that made it; false, with sound untouched, when there is no entry or no duplicate.
  bool Take(CDSBuffer& sound, const FileIdentity& file) const;
  // Keeps a duplicate of sound's buffer for `file`, loaded whole from it with the log lines
  // `logged`; an entry already there stays.
  void Put(const CDSBuffer& sound, const FileIdentity& file, const std::vector<std::string>& logged);
  void Clear();
  std::size_t Size() const { return entries_.size(); }

 private:
  struct Key {
    FileIdentity file;
    WORD formatTag, channels, bitsPerSample;
    DWORD samplesPerSec;
    auto Tie() const {
      return std::tie(file.device, file.inode, file.sizeBytes, file.modifiedNs, formatTag, channels, bitsPerSample,
                      samplesPerSec);
    }
    bool operator<(const Key& other) const { return Tie() < other.Tie(); }
  };
  struct Entry {
    IDirectSoundBuffer* pDSB;  // one reference
    WAVEFORMATEX wfxPcm;
    DWORD nBufferBytes, nSrcBytes, nPcmBytes;
    std::int32_t nKind;
    std::vector<std::string> logged;
  };
  Key KeyFor(const FileIdentity& file) const;

  WAVEFORMATEX output_ = {};
  std::map<Key, Entry> entries_;
};
