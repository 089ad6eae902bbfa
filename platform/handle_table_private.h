// The set of live handles of one kind, so that an entry point of the platform layer can
// refuse a null, closed or foreign handle with the Windows result instead of touching freed
// memory. Thread-safe.
#pragma once

#include <mutex>
#include <unordered_set>

template <typename Object>
class HandleTable {
 public:
  void Add(Object* handle) {
    std::lock_guard<std::mutex> lock(mutex_);
    live_.insert(handle);
  }

  // False when the handle was not live.
  bool Remove(Object* handle) {
    std::lock_guard<std::mutex> lock(mutex_);
    return live_.erase(handle) == 1;
  }

  bool Contains(Object* handle) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return live_.count(handle) == 1;
  }

 private:
  mutable std::mutex mutex_;
  std::unordered_set<Object*> live_;
};
