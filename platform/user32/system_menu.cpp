// The system menus' entries: the layer's own first, then those the program inserts.
#include <cstring>

#include "platform/user32/user32.h"
#include "platform/user32/window_private.h"

namespace {

// Keeps one entry list per window record, made from these three entries when GetSystemMenu is
// first called for that window. The record owns the list and the HMENU is a plain pointer to it,
// so InsertMenuItemA first has IsLiveMenu look for that pointer among the current records, then
// adds what EntryFrom read at the place InsertionIndex found.
HMENU__ OwnEntries() {
  return HMENU__{{MenuEntry{"&Minimize", static_cast<UINT>(SC_MINIMIZE), false}, MenuEntry{"", 0, true},
                  MenuEntry{"&Close", static_cast<UINT>(SC_CLOSE), false}}};
}

// A menu is valid only while its window lives.
bool IsLiveMenu(HMENU menu) {
  if (menu == nullptr) return false;
  for (const auto& entry : WindowRecords()) {
    // Only addresses are compared, so a handle whose window is gone is never dereferenced.
    if (entry.second.systemMenu.get() == menu) return true;
  }
  return false;
}

MenuEntry EntryFrom(const MENUITEMINFOA& info) {
  const bool typed = (info.fMask & (MIIM_TYPE | MIIM_FTYPE)) != 0;
  const bool separator = typed && (info.fType & MFT_SEPARATOR) != 0;
  // MIIM_TYPE announces text unless the type is a separator; MIIM_FTYPE alone brings none. With
  // "&About", a cch of 3 keeps "&Ab".
  const bool hasText = (info.fMask & MIIM_STRING) != 0 || ((info.fMask & MIIM_TYPE) != 0 && !separator);
  std::string text;
  if (hasText && info.dwTypeData != nullptr) {
    // cch counts the text's bytes; a zero ends it sooner, and 0 means "up to the zero".
    const std::size_t limit = info.cch > 0 ? info.cch : SIZE_MAX;
    text.assign(info.dwTypeData, strnlen(info.dwTypeData, limit));
  }
  return MenuEntry{separator ? std::string() : text, (info.fMask & MIIM_ID) != 0 ? info.wID : 0, separator};
}

std::size_t InsertionIndex(const HMENU__& menu, UINT item, bool byPosition) {
  const std::size_t count = menu.entries.size();
  if (byPosition) return item < count ? item : count;
  for (std::size_t i = 0; i < count; ++i) {
    // Separators are skipped because the layer's own has id 0 and would otherwise match a search
    // for command 0. In the initial list, SC_CLOSE gives index 2 and an unknown id gives 3, the
    // end.
    if (!menu.entries[i].separator && menu.entries[i].id == item) return i;
  }
  return count;
}

}  // namespace

HMENU GetSystemMenu(HWND window, BOOL revert) {
  WindowRecord* record = FindWindowRecord(window);
  if (record == nullptr || revert) return nullptr;
  if (record->systemMenu == nullptr) record->systemMenu = std::make_unique<HMENU__>(OwnEntries());
  return record->systemMenu.get();
}

BOOL InsertMenuItemA(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOA* info) {
  if (!IsLiveMenu(menu) || info == nullptr || info->cbSize != sizeof(MENUITEMINFOA)) return FALSE;
  const std::size_t index = InsertionIndex(*menu, item, byPosition != FALSE);
  menu->entries.insert(menu->entries.begin() + static_cast<std::ptrdiff_t>(index), EntryFrom(*info));
  return TRUE;
}
