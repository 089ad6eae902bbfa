// The window's icon: the class's icon picture, handed to the backend as pixels.
#include <vector>

#include "platform/gdi32/gdi32.h"
#include "platform/user32/backend_private.h"
#include "platform/user32/resources.h"

namespace {

// The icon's picture copied into 0x00RRGGBB pixels; empty when it cannot be read.
std::vector<std::uint32_t> IconPixels(HICON icon) {
  HBITMAP picture = UserGetIconBitmap(icon);
  if (picture == nullptr) return {};
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kIconSizePixels) * kIconSizePixels, 0);
  HDC target = GdiCreatePixelDC(pixels.data(), kIconSizePixels, kIconSizePixels, kIconSizePixels * 4);
  HDC source = CreateCompatibleDC(nullptr);
  bool copied = false;
  if (target != nullptr && source != nullptr) {
    HGDIOBJ previous = SelectObject(source, picture);
    copied = BitBlt(target, 0, 0, kIconSizePixels, kIconSizePixels, source, 0, 0, SRCCOPY) != FALSE;
    SelectObject(source, previous);
  }
  if (source != nullptr) DeleteDC(source);
  if (target != nullptr) DeleteDC(target);
  return copied ? pixels : std::vector<std::uint32_t>();
}

}  // namespace

void ShowWindowIcon(WindowRecord& record) {
  if (Backend().headless || record.windowClass->icon == nullptr) return;
  const std::vector<std::uint32_t> pixels = IconPixels(record.windowClass->icon);
  if (!pixels.empty()) Backend().setIcon(record, pixels.data());
}
