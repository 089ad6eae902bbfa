// What a window's view shows: its picture, with the layer's popup (menu, message box) drawn over
// it while one is open.
#include <algorithm>
#include <cstring>

#include "platform/user32/backend_private.h"
#include "platform/user32/window_private.h"

namespace {

// The overlay's rows copied over `shown` where they fall inside the client area.
void DrawOverlay(const WindowRecord& record, std::vector<std::uint32_t>& shown) {
  const WindowOverlay& overlay = record.overlay;
  // Clips the columns to the picture: an overlay 20 wide at x = -5 over a picture 100 wide gives
  // left 0 and right 15, and each row is then read from its column 5.
  const int left = std::max<int>(overlay.at.x, 0);
  const int right = std::min(overlay.at.x + overlay.width, record.pictureWidth);
  // An overlay wholly to one side must stop here, since a negative width cast to size_t would make
  // memcpy's length enormous.
  if (right <= left) return;
  for (int row = 0; row < overlay.height; ++row) {
    const int y = overlay.at.y + row;
    if (y < 0 || y >= record.pictureHeight) continue;
    const std::uint32_t* from =
        overlay.pixels.data() + static_cast<std::size_t>(row) * overlay.width + (left - overlay.at.x);
    std::memcpy(shown.data() + static_cast<std::size_t>(y) * record.pictureWidth + left, from,
                static_cast<std::size_t>(right - left) * sizeof(std::uint32_t));
  }
}

}  // namespace

void RefreshWindow(WindowRecord& record) {
  if (Backend().headless || record.pictureWidth <= 0 || record.pictureHeight <= 0) return;
  if (record.overlay.width <= 0) {
    Backend().showPicture(record, record.picture.data());
    return;
  }
  // The overlay goes onto a copy, so the record's picture keeps the pixels under it and
  // ClearWindowOverlay needs only a refresh to bring them back.
  std::vector<std::uint32_t> shown = record.picture;
  DrawOverlay(record, shown);
  Backend().showPicture(record, shown.data());
}

void SetWindowOverlay(HWND window, std::vector<std::uint32_t> pixels, int width, int height, POINT at) {
  WindowRecord* record = FindWindowRecord(window);
  if (record == nullptr) return;
  // DrawOverlay indexes the pixels by width and height without checking, so a buffer of any other
  // size leaves the window with no overlay.
  const bool whole = width > 0 && height > 0 && pixels.size() == static_cast<std::size_t>(width) * height;
  record->overlay = whole ? WindowOverlay{std::move(pixels), width, height, at} : WindowOverlay{};
  RefreshWindow(*record);
}

void ClearWindowOverlay(HWND window) {
  WindowRecord* record = FindWindowRecord(window);
  if (record == nullptr) return;
  record->overlay = WindowOverlay{};
  RefreshWindow(*record);
}
