// IdTable: one entry per object id, of which a chart defines a few and leaves the rest at one
// default. A bitmap says which ids hold an entry of their own, so that returning the table to
// its defaults clears 162 bytes: the entries (337 KB for the two path tables) are written, and
// their pages touched, only for the ids a chart defines.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "common/object_id.h"

template <typename Entry>
class IdTable {
  static_assert(std::is_trivially_copyable<Entry>::value, "entries are copied as bytes");

 public:
  IdTable() : fallback_{} {}
  explicit IdTable(const Entry& fallback) { std::memcpy(&fallback_, &fallback, sizeof(Entry)); }

  // The id's own entry, or the default for an id that nothing defined.
  const Entry& operator[](int id) const { return IsDefined(id) ? entries_[id] : fallback_; }

  bool IsDefined(int id) const { return (defined_[id / 64] >> (id % 64) & 1) != 0; }

  // The id's own entry, which keeps its address while the table lives; set to the default when
  // the id had none.
  Entry& Define(int id) {
    if (!IsDefined(id)) {
      std::memcpy(&entries_[id], &fallback_, sizeof(Entry));
      defined_[id / 64] |= uint64_t{1} << (id % 64);
    }
    return entries_[id];
  }

  // The id whose own entry this is, or -1 for any other address (the default's too).
  long IdOf(const void* entry) const {
    const Entry* e = static_cast<const Entry*>(entry);
    return e >= entries_ && e < entries_ + kObjectIdCount ? e - entries_ : -1;
  }

  void Clear() { std::memset(defined_, 0, sizeof defined_); }

 private:
  uint64_t defined_[(kObjectIdCount + 63) / 64] = {};
  Entry fallback_;
  Entry entries_[kObjectIdCount];
};
