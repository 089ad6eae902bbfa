/*
 * Finds, prunes and adds entries through a map sorted by Order, while Put and Take hand images
 * over with CDIB::Share, so a hit costs no read, decode or pixel copy.
 */
#include "video/decoded_image_cache.h"

#include <algorithm>
#include <new>
#include <tuple>

bool DecodedImageCache::Order::operator()(const FileIdentity& a, const FileIdentity& b) const {
  // Compares field by field: a file rewritten in place at the same size still differs in
  // modifiedNs, so its old entry no longer matches.
  return std::tie(a.device, a.inode, a.sizeBytes, a.modifiedNs) < std::tie(b.device, b.inode, b.sizeBytes, b.modifiedNs);
}

void DecodedImageCache::KeepOnly(const std::vector<FileIdentity>& named) {
  // The binary search needs a list sorted by the map's own Order; duplicates in it do no harm.
  std::vector<FileIdentity> kept(named);
  std::sort(kept.begin(), kept.end(), Order());
  for (auto entry = entries_.begin(); entry != entries_.end();) {
    if (std::binary_search(kept.begin(), kept.end(), entry->first, Order())) ++entry;
    else entry = entries_.erase(entry);
  }
}

std::uint64_t DecodedImageCache::BytesOf(const FileIdentity& file) const {
  const auto found = entries_.find(file);
  return found == entries_.end() ? 0 : found->second->nSize;
}

std::uint64_t DecodedImageCache::Bytes() const {
  std::uint64_t bytes = 0;
  for (const auto& entry : entries_) bytes += entry.second->nSize;
  return bytes;
}

bool DecodedImageCache::Take(CDIB& image, const FileIdentity& file, const char* name) const {
  const auto found = entries_.find(file);
  if (found == entries_.end()) return false;
  image.Share(*found->second, name);
  return true;
}

void DecodedImageCache::Put(const CDIB& image, const FileIdentity& file) {
  if (image.pData == nullptr || entries_.count(file) != 0) return;
  std::unique_ptr<CDIB> entry(new (std::nothrow) CDIB);
  // Out of memory here only means no entry: the caller's image is untouched and a later Take
  // misses.
  if (entry == nullptr) return;
  entry->Share(image, image.szName);
  entries_[file] = std::move(entry);
}

void DecodedImageCache::Forget(const FileIdentity& file) { entries_.erase(file); }
