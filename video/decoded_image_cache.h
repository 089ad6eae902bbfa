// DecodedImageCache: the images of the chart last loaded, kept by the identity of their files,
// so that a file named by several ids is read and decoded once and a reload decodes again only
// the files that changed.
//
// How an entry lives:
//   - The first slot that loads a file puts its image in: the entry shares the image's bytes
//     (CDIB::Share) and is never drawn. The key is the file's identity (FileIdentity: device,
//     inode, size, modification time in ns).
//   - Every later slot whose file has the same key takes an image of its own over the same
//     bytes, named as its own load would name it. Loading an image logs nothing, so the log is
//     that of a load without the cache.
//   - A chart's release of its images frees only the slots' images; the entries stay.
//   - A load first names every file it will load (KeepOnly): entries of those files stay for
//     its slots to take, the others go before anything is decoded, so memory never holds the
//     images of two charts beyond what they share.
//   - A file that failed is not kept: each slot that names it tries again and logs its own line.
// CDDraw owns the cache. Used from the loading thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/kernel32/file_names.h"
#include "video/dib.h"

class DecodedImageCache {
 public:
  DecodedImageCache() = default;
  DecodedImageCache(const DecodedImageCache&) = delete;
  DecodedImageCache& operator=(const DecodedImageCache&) = delete;

  // Releases every entry whose file is not among `named`.
  void KeepOnly(const std::vector<FileIdentity>& named);
  // The bytes the entry of `file` holds; 0 when there is none.
  std::uint64_t BytesOf(const FileIdentity& file) const;
  // The bytes all entries hold.
  std::uint64_t Bytes() const;
  // On a hit, image (cleared first) shows the entry's bytes under the name `name`; false, with
  // image untouched, when there is no entry.
  bool Take(CDIB& image, const FileIdentity& file, const char* name) const;
  // Keeps the bytes of `image`, loaded from `file`; an entry already there stays.
  void Put(const CDIB& image, const FileIdentity& file);
  void Forget(const FileIdentity& file);
  void Clear() { entries_.clear(); }
  std::size_t Size() const { return entries_.size(); }

 private:
  struct Order {
    bool operator()(const FileIdentity& a, const FileIdentity& b) const;
  };
  std::map<FileIdentity, std::unique_ptr<CDIB>, Order> entries_;
};
