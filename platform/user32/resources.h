// Stand-in for user32's resource loading: the program's built-in bitmaps and icon.
//
//   MAKEINTRESOURCEA   a resource id passed where a name is expected
//   LoadBitmapA        a new bitmap (delete it with DeleteObject) from an embedded BMP
//   LoadIconA          the shared icon of an embedded icon picture (never destroyed)
//
// Partial: resources are found by number only (no string names) and the instance handle is
// not consulted, since the program is one module; system bitmaps and icons (a null instance
// with OBM_ or IDI_ ids) are not provided and give null.
//
// The pictures themselves live outside the platform: the resources library
// (resources/CMakeLists.txt) embeds them and hands its table to UserRegisterResources while
// the program starts, before main. Icons are 8-bit BMP pictures of kIconSizePixels square
// (the embedded ones are; their test checks it).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gdi32/gdi32.h"
#include "platform/windows_types.h"

struct HICON__;
typedef HICON__* HICON;

inline LPCSTR MAKEINTRESOURCEA(WORD id) { return reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(id)); }

HBITMAP LoadBitmapA(HINSTANCE instance, LPCSTR name);
HICON LoadIconA(HINSTANCE instance, LPCSTR name);

// ---- Extensions of this layer (not Win32) ----

constexpr int kIconSizePixels = 32;

enum class ResourceKind { kBitmap, kIcon };

// One embedded resource: the whole BMP file, file header included.
struct ResourceEntry {
  WORD id;
  ResourceKind kind;
  const BYTE* bytes;
  std::size_t size;
};

// Makes `entries` (static storage, `count` of them) the program's resources, in place of any
// table registered before. Safe to call during static initialisation.
void UserRegisterResources(const ResourceEntry* entries, std::size_t count);

// The icon's picture, kIconSizePixels square, for the window code that hands it to the window
// system. Owned by the icon: do not delete it. Null for a null icon.
HBITMAP UserGetIconBitmap(HICON icon);
