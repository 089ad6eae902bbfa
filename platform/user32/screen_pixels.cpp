// The screen's pixels: a copy onto the screen lands in the pictures of the windows lying there.
// Nothing else of the screen is kept; where no window of ours is, the screen is black.
#include <algorithm>
#include <cstring>

#include "platform/user32/user32.h"
#include "platform/user32/user32_control.h"
#include "platform/user32/window_private.h"

namespace {

constexpr int kBytesPerPixel = 4;

RECT Intersect(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

bool Contains(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// Copies the part `landed` (screen coordinates) of a copy whose top-left is at `origin` into
// the picture of a window whose client area starts at `client`.
void CopyIntoPicture(WindowRecord& record, const RECT& client, const RECT& landed, POINT origin,
                     const std::uint32_t* pixels, int pitchBytes) {
  const auto* source = reinterpret_cast<const unsigned char*>(pixels);
  const std::size_t rowBytes = static_cast<std::size_t>(landed.right - landed.left) * kBytesPerPixel;
  for (LONG y = landed.top; y < landed.bottom; ++y) {
    const unsigned char* from =
        source + static_cast<std::ptrdiff_t>(y - origin.y) * pitchBytes + (landed.left - origin.x) * kBytesPerPixel;
    std::uint32_t* to = record.picture.data() + static_cast<std::size_t>(y - client.top) * record.pictureWidth +
                        (landed.left - client.left);
    std::memcpy(to, from, rowBytes);
  }
}

}  // namespace

void UserScreenWrite(int x, int y, int width, int height, const std::uint32_t* pixels, int pitchBytes) {
  if (pixels == nullptr || width <= 0 || height <= 0) return;
  const RECT area{x, y, x + width, y + height};
  for (auto& entry : WindowRecords()) {
    WindowRecord& record = entry.second;
    if ((record.style & WS_VISIBLE) == 0) continue;
    const RECT client = ClientRectOnScreen(record);
    const RECT landed = Intersect(area, client);
    if (IsEmpty(landed)) continue;
    CopyIntoPicture(record, client, landed, POINT{x, y}, pixels, pitchBytes);
    RefreshWindow(record);
  }
}

std::uint32_t UserScreenPixel(int x, int y) {
  auto& records = WindowRecords();
  for (auto entry = records.rbegin(); entry != records.rend(); ++entry) {
    const WindowRecord& record = entry->second;
    const RECT client = ClientRectOnScreen(record);
    if ((record.style & WS_VISIBLE) == 0 || !Contains(client, x, y)) continue;
    return record.picture[static_cast<std::size_t>(y - client.top) * record.pictureWidth + (x - client.left)];
  }
  return 0;
}
