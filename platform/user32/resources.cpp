// The registered resource table, and the bitmaps and icons made from its entries.
#include "platform/user32/resources.h"

#include <vector>

struct HICON__ {
  WORD id;
  HBITMAP picture;
};

namespace {

// Plain pointer and count: constant-initialised, so a registration that runs during static
// initialisation finds them ready whatever the order of files.
const ResourceEntry* g_entries = nullptr;
std::size_t g_entryCount = 0;

// Icons made so far, shared by every LoadIconA of the same id. Created on first use and never
// destroyed, like the icons themselves.
std::vector<HICON__*>& LoadedIcons() {
  static auto* icons = new std::vector<HICON__*>();
  return *icons;
}

bool IsIntResource(LPCSTR name) { return reinterpret_cast<std::uintptr_t>(name) <= 0xFFFF; }

const ResourceEntry* FindEntry(LPCSTR name, ResourceKind kind) {
  if (name == nullptr || !IsIntResource(name)) return nullptr;
  const auto id = static_cast<WORD>(reinterpret_cast<std::uintptr_t>(name));
  for (std::size_t i = 0; i < g_entryCount; ++i) {
    if (g_entries[i].id == id && g_entries[i].kind == kind) return &g_entries[i];
  }
  return nullptr;
}

HICON MakeIcon(const ResourceEntry& entry) {
  HBITMAP picture = GdiCreateBitmapFromFile(entry.bytes, entry.size);
  if (picture == nullptr) return nullptr;
  auto* icon = new HICON__{entry.id, picture};
  LoadedIcons().push_back(icon);
  return icon;
}

}  // namespace

void UserRegisterResources(const ResourceEntry* entries, std::size_t count) {
  g_entries = entries;
  g_entryCount = entries != nullptr ? count : 0;
}

HBITMAP LoadBitmapA(HINSTANCE /*instance*/, LPCSTR name) {
  const ResourceEntry* entry = FindEntry(name, ResourceKind::kBitmap);
  return entry != nullptr ? GdiCreateBitmapFromFile(entry->bytes, entry->size) : nullptr;
}

HICON LoadIconA(HINSTANCE /*instance*/, LPCSTR name) {
  const ResourceEntry* entry = FindEntry(name, ResourceKind::kIcon);
  if (entry == nullptr) return nullptr;
  for (HICON icon : LoadedIcons()) {
    if (icon->id == entry->id) return icon;
  }
  return MakeIcon(*entry);
}

HBITMAP UserGetIconBitmap(HICON icon) { return icon != nullptr ? icon->picture : nullptr; }
