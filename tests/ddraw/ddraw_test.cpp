// The DirectDraw stand-in: device and surfaces, exact and keyed copies (also from surfaces of one colour), refused
// blits, device contexts, lifetimes.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/ddraw/ddraw.h"
#include "platform/ddraw/ddraw_control.h"
#include "platform/dsound/dsound.h"  // GUID
#include "platform/gdi32/gdi32.h"
#include "platform/user32/user32.h"
#include "platform/user32/user32_control.h"
#include "tests/support/plain_window_class.h"

namespace {

// A device at the normal cooperative level; it and every surface made through it go with it.
class Device : public ::testing::Test {
 protected:
  void SetUp() override {
    void* made = nullptr;
    ASSERT_EQ(DirectDrawCreateEx(nullptr, &made, IID_IDirectDraw7, nullptr), DD_OK);
    dd = static_cast<IDirectDraw7*>(made);
    // Without a cooperative level, CreateSurface answers DDERR_NOCOOPERATIVELEVELSET, so this has
    // to come before any surface is made.
    ASSERT_EQ(dd->SetCooperativeLevel(nullptr, DDSCL_NORMAL), DD_OK);
  }
  // Releases the one reference held on each listed surface, then the device. A test that releases
  // the device itself must set dd to null, and one that releases a listed surface must take it off
  // the list, or it would be released twice here.
  void TearDown() override {
    for (IDirectDrawSurface7* s : surfaces) s->Release();
    if (dd != nullptr) dd->Release();
    // Failures are requested through a free function rather than through the device, so a leftover
    // request is dropped here before it can reach the next test.
    DDrawClearFailures();
    EXPECT_EQ(DDrawLiveSurfaceCount(), 0) << "every surface is gone with its last reference";
  }

  // The surface goes on the list that TearDown releases, so callers must not release it. Its
  // pixels start at 0, which several tests rely on. After a failed creation the result is null and
  // the test is already marked as failed.
  IDirectDrawSurface7* Offscreen(int width, int height) {
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.dwWidth = static_cast<DWORD>(width);
    desc.dwHeight = static_cast<DWORD>(height);
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
    IDirectDrawSurface7* s = nullptr;
    EXPECT_EQ(dd->CreateSurface(&desc, &s, nullptr), DD_OK);
    if (s != nullptr) surfaces.push_back(s);
    return s;
  }

  // A device allows one primary surface at a time, so a test may call this once. The size is left
  // out because it comes from the screen.
  IDirectDrawSurface7* Primary() {
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    IDirectDrawSurface7* s = nullptr;
    EXPECT_EQ(dd->CreateSurface(&desc, &s, nullptr), DD_OK);
    if (s != nullptr) surfaces.push_back(s);
    return s;
  }

  // Returns a reference into the surface's own memory, so it serves for reading and writing. The
  // pitch is in bytes and a pixel takes 4: on a surface 8 wide with a pitch of 32, (3, 2) is index
  // 2 * 8 + 3 = 19. Nothing checks the range of x and y.
  static std::uint32_t& At(IDirectDrawSurface7* s, int x, int y) {
    DDrawPixels p{};
    DDrawGetPixels(s, &p);
    return p.pixels[static_cast<std::size_t>(y) * (p.pitchBytes / 4) + x];
  }

  // Gives every pixel its own value: 0x00YYXX01 (never the key 0).
  static void Number(IDirectDrawSurface7* s) {
    // Pixel (3, 2) becomes 0x00020301. Coordinates up to 255 keep to their own byte, so the values
    // stay distinct on the small surfaces used here.
    DDrawPixels p{};
    DDrawGetPixels(s, &p);
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) At(s, x, y) = static_cast<std::uint32_t>(y << 16 | x << 8 | 1);
  }

  IDirectDraw7* dd = nullptr;
  std::vector<IDirectDrawSurface7*> surfaces;
};

TEST(DirectDrawCreateEx, ChecksItsArguments) {
  // Starts as a non-null dummy, so that the check for null below proves the call cleared it.
  void* made = reinterpret_cast<void*>(1);
  GUID otherIid = IID_IDirectDraw7;
  // One flipped bit is enough to make this a different interface id.
  otherIid.Data1 ^= 1;
  GUID driver{};
  EXPECT_EQ(DirectDrawCreateEx(nullptr, nullptr, IID_IDirectDraw7, nullptr), DDERR_INVALIDPARAMS);
  EXPECT_EQ(DirectDrawCreateEx(nullptr, &made, otherIid, nullptr), DDERR_INVALIDPARAMS);
  EXPECT_EQ(made, nullptr) << "the out pointer is cleared on failure";
  EXPECT_EQ(DirectDrawCreateEx(&driver, &made, IID_IDirectDraw7, nullptr), DDERR_INVALIDDIRECTDRAWGUID);
  EXPECT_EQ(DirectDrawCreateEx(nullptr, &made, IID_IDirectDraw7, &driver), DDERR_NOAGGREGATION);

  ASSERT_EQ(DirectDrawCreateEx(nullptr, &made, IID_IDirectDraw7, nullptr), DD_OK);
  IDirectDraw7* dd = static_cast<IDirectDraw7*>(made);
  DDSURFACEDESC2 desc{};
  desc.dwSize = sizeof desc;
  desc.dwFlags = DDSD_CAPS;
  desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
  IDirectDrawSurface7* s = nullptr;
  // No cooperative level has been set on this device yet.
  EXPECT_EQ(dd->CreateSurface(&desc, &s, nullptr), DDERR_NOCOOPERATIVELEVELSET);
  EXPECT_EQ(dd->SetCooperativeLevel(nullptr, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DDERR_UNSUPPORTED);
  // An arbitrary number that is no window's handle.
  EXPECT_EQ(dd->SetCooperativeLevel(reinterpret_cast<HWND>(0x1234), DDSCL_NORMAL), DDERR_INVALIDPARAMS);
  // A count of 0 shows that the refused calls above left no reference on the device.
  EXPECT_EQ(dd->Release(), 0u);
}

TEST_F(Device, PrimarySurfaceIsTheScreenInTheOnePixelFormat) {
  IDirectDrawSurface7* primary = Primary();
  ASSERT_NE(primary, nullptr);
  DDSURFACEDESC2 desc{};
  desc.dwSize = sizeof desc;
  ASSERT_EQ(primary->GetSurfaceDesc(&desc), DD_OK);
  EXPECT_EQ(desc.dwWidth, static_cast<DWORD>(GetSystemMetrics(SM_CXSCREEN)));
  EXPECT_EQ(desc.dwHeight, static_cast<DWORD>(GetSystemMetrics(SM_CYSCREEN)));
  EXPECT_EQ(desc.ddsCaps.dwCaps, DDSCAPS_PRIMARYSURFACE);
  EXPECT_EQ(desc.ddpfPixelFormat.dwRGBBitCount, 32u);
  EXPECT_EQ(desc.ddpfPixelFormat.dwRBitMask, 0x00FF0000u);
  EXPECT_EQ(desc.ddpfPixelFormat.dwGBitMask, 0x0000FF00u);
  EXPECT_EQ(desc.ddpfPixelFormat.dwBBitMask, 0x000000FFu);

  // The first primary is still alive, so a second request must fail and leave the out pointer
  // null.
  DDSURFACEDESC2 again{};
  again.dwSize = sizeof again;
  again.dwFlags = DDSD_CAPS;
  again.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
  IDirectDrawSurface7* second = nullptr;
  EXPECT_EQ(dd->CreateSurface(&again, &second, nullptr), DDERR_PRIMARYSURFACEALREADYEXISTS);
  EXPECT_EQ(second, nullptr);
}

TEST_F(Device, OffscreenSurfacesNeedASensibleSize) {
  // The flags decide which fields count: the third case has 280 in its height but lacks
  // DDSD_HEIGHT and is refused. At 4 bytes a pixel, 100000 x 100000 would need 40,000,000,000
  // bytes, more than 32 bits can count.
  const struct {
    DWORD flags;
    DWORD width;
    DWORD height;
    DWORD caps;
    HRESULT expected;
  } cases[] = {
      {DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT, 452, 280, DDSCAPS_OFFSCREENPLAIN, DD_OK},
      {DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT, 64, 48, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_VIDEOMEMORY, DD_OK},
      {DDSD_CAPS | DDSD_WIDTH, 452, 280, DDSCAPS_OFFSCREENPLAIN, DDERR_INVALIDPARAMS},
      {DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT, 0, 280, DDSCAPS_OFFSCREENPLAIN, DDERR_INVALIDPARAMS},
      {DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT, 100000, 100000, DDSCAPS_OFFSCREENPLAIN, DDERR_TOOBIGSIZE},
      {DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT, 4, 4, DDSCAPS_OFFSCREENPLAIN, DDERR_UNSUPPORTED},
      {DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT, 4, 4, 0x00000008 /* DDSCAPS_BACKBUFFER */, DDERR_INVALIDCAPS},
  };
  for (const auto& c : cases) {
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = c.flags;
    desc.dwWidth = c.width;
    desc.dwHeight = c.height;
    desc.ddsCaps.dwCaps = c.caps;
    IDirectDrawSurface7* s = nullptr;
    EXPECT_EQ(dd->CreateSurface(&desc, &s, nullptr), c.expected) << c.width << " x " << c.height;
    // Refused cases have no surface to read back.
    if (s == nullptr) continue;
    DDSURFACEDESC2 read{};
    read.dwSize = sizeof read;
    EXPECT_EQ(s->GetSurfaceDesc(&read), DD_OK);
    EXPECT_EQ(read.dwWidth, c.width);
    EXPECT_EQ(read.dwHeight, c.height);
    // Rows are packed without padding: 452 pixels give a pitch of 1808 bytes.
    EXPECT_EQ(read.lPitch, static_cast<LONG>(c.width * 4));
    // Made without Offscreen, so it is not on the list that TearDown releases.
    s->Release();
  }
}

TEST_F(Device, BltFastCopiesExactlyAndKeyedCopiesLeaveTheKeyOut) {
  IDirectDrawSurface7* source = Offscreen(8, 6);
  IDirectDrawSurface7* target = Offscreen(10, 10);
  Number(source);
  // Number never produces 0, so this is the one source pixel that the key can match.
  At(source, 3, 2) = 0;  // black: the key below
  // Right and bottom are exclusive: the rectangle is 4 wide and 3 high, with (2, 1) as its first
  // pixel.
  const RECT rect{2, 1, 6, 4};

  // Lands on x 5 to 8 and y 6 to 8; the checks at x 4 and x 9 look at the columns just beside it.
  EXPECT_EQ(target->BltFast(5, 6, source, &rect, DDBLTFAST_WAIT), DD_OK);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(At(target, 5 + x, 6 + y), At(source, 2 + x, 1 + y));
  EXPECT_EQ(At(target, 4, 6), 0u) << "nothing outside the copy";
  EXPECT_EQ(At(target, 9, 6), 0u);

  EXPECT_EQ(target->BltFast(0, 0, source, &rect, DDBLTFAST_WAIT | DDBLTFAST_SRCCOLORKEY), DDERR_NOCOLORKEY)
      << "no key set yet";
  // The low and high ends are equal, which makes the key the single value 0.
  DDCOLORKEY key{0, 0};
  ASSERT_EQ(source->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
  // The target gets a colour that is not black first. On a black target, a pixel left out and a
  // black pixel copied would look the same.
  DDBLTFX fill{};
  fill.dwSize = sizeof fill;
  fill.dwFillColor = 0x00ABCDEF;
  ASSERT_EQ(target->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fill), DD_OK);
  EXPECT_EQ(target->BltFast(0, 0, source, &rect, DDBLTFAST_WAIT | DDBLTFAST_SRCCOLORKEY), DD_OK);
  // Source (3, 2) less the rectangle's corner (2, 1) gives target (1, 1).
  EXPECT_EQ(At(target, 1, 1), 0x00ABCDEFu) << "the black source pixel (3, 2) was left out";
  EXPECT_EQ(At(target, 0, 0), At(source, 2, 1));
  EXPECT_EQ(At(target, 2, 1), At(source, 4, 2));

  key = DDCOLORKEY{0, 5};
  EXPECT_EQ(source->SetColorKey(DDCKEY_SRCBLT, &key), DDERR_UNSUPPORTED) << "one key value, not a range";
}

TEST_F(Device, BlitsThatReachPastASurfaceAreRefusedAndChangeNothing) {
  IDirectDrawSurface7* source = Offscreen(8, 6);
  IDirectDrawSurface7* target = Offscreen(10, 10);
  Number(source);
  // Each case breaks one bound and is refused whole; nothing is clipped to the part that would
  // fit.
  const struct {
    DWORD x;
    DWORD y;
    RECT rect;
  } cases[] = {
      {0, 0, RECT{0, 0, 9, 6}},         // past the source's right edge
      {0, 0, RECT{-1, 0, 4, 4}},        // before its left edge
      {0, 0, RECT{3, 3, 3, 5}},         // empty
      {7, 0, RECT{0, 0, 4, 4}},         // past the target's right edge
      {0, 8, RECT{0, 0, 4, 4}},         // past its bottom
      {0xFFFFFFFFu, 0, RECT{0, 0, 4, 4}},  // a negative position
  };
  for (const auto& c : cases) {
    EXPECT_EQ(target->BltFast(c.x, c.y, source, &c.rect, DDBLTFAST_WAIT), DDERR_INVALIDRECT)
        << "at (" << c.x << ", " << c.y << ")";
  }
  DDBLTFX fill{};
  fill.dwSize = sizeof fill;
  fill.dwFillColor = 7;
  // The right edge 11 is one past the target's width of 10, while the rest of the rectangle fits.
  const RECT outside{5, 5, 11, 6};
  EXPECT_EQ(target->Blt(&outside, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fill), DDERR_INVALIDRECT);
  // The target has been 0 since it was made, and neither the numbered source pixels nor the fill
  // value 7 is 0, so even a partial write would show.
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) ASSERT_EQ(At(target, x, y), 0u) << "the target is untouched at " << x << ", " << y;

  // Covers x 1 to 2 and y 2 to 3, which leaves (3, 3) just outside.
  const RECT inside{1, 2, 3, 4};
  EXPECT_EQ(target->Blt(&inside, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fill), DD_OK);
  EXPECT_EQ(At(target, 1, 2), 7u);
  EXPECT_EQ(At(target, 2, 3), 7u);
  EXPECT_EQ(At(target, 3, 3), 0u);
  EXPECT_EQ(target->Blt(nullptr, source, nullptr, DDBLT_WAIT, nullptr), DDERR_UNSUPPORTED) << "fills only";
}

// A null rect fills the whole surface. A failed assertion here returns from this helper only; the
// calling test goes on, marked as failed.
void Fill(IDirectDrawSurface7* s, std::uint32_t colour, const RECT* rect = nullptr) {
  DDBLTFX fill{};
  fill.dwSize = sizeof fill;
  fill.dwFillColor = colour;
  ASSERT_EQ(s->Blt(rect, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fill), DD_OK);
}

// One pixel drawn at (x, y) through the surface's device context.
void DrawThroughDC(HDC dc, int x, int y, std::uint32_t colour) {
  // With a height of 1, the bottom-up row order of a bitmap makes no difference. A 32-bit BI_RGB
  // pixel has the surface's own layout, so colour arrives unchanged.
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = 1;
  info.bmiHeader.biHeight = 1;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  // StretchDIBits returns the number of rows copied, here 1.
  ASSERT_EQ(StretchDIBits(dc, x, y, 1, 1, 0, 0, 1, 1, &colour, &info, DIB_RGB_COLORS, SRCCOPY), 1);
}

// A surface that was one colour and then changed in one pixel (2, 1) must be copied as it is
// now, whichever way the pixel was changed; and one that is still of one colour as that colour.
TEST_F(Device, CopiesShowEveryChangeToASurfaceOfOneColour) {
  constexpr std::uint32_t kBase = 0x00112233, kChanged = 0x00445566, kTargetColour = 0x00ABCDEF;
  // Two pixels, black (the key) and kChanged: a source of more than one colour.
  const auto BlackThenChanged = [this] {
    // New surfaces are black, so filling only the second pixel leaves the first one equal to the
    // key.
    IDirectDrawSurface7* dots = Offscreen(2, 1);
    const RECT second{1, 0, 2, 1};
    Fill(dots, kChanged, &second);
    DDCOLORKEY key{0, 0};
    EXPECT_EQ(dots->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
    return dots;
  };
  using Change = std::function<void(IDirectDrawSurface7*)>;
  // Each change touches at most pixel (2, 1) as far as the checks can see, except the second fill,
  // which recolours everything and so gives its own value for rest.
  const struct {
    const char* name;
    std::uint32_t base;  // the whole source filled with it first
    Change change;       // may leave the pixel at the base colour
    std::uint32_t pixel;
    std::uint32_t rest = base;  // the other pixels after the change
  } cases[] = {
      {"as made, black", 0, nullptr, 0},
      {"filled", kBase, nullptr, kBase},
      {"filled twice", kBase, [](IDirectDrawSurface7* s) { Fill(s, kChanged); }, kChanged, kChanged},
      {"a part filled", kBase,
       [](IDirectDrawSurface7* s) {
         const RECT one{2, 1, 3, 2};
         Fill(s, kChanged, &one);
       },
       kChanged},
      {"a part filled black", kBase,
       [](IDirectDrawSurface7* s) {
         const RECT one{2, 1, 3, 2};
         Fill(s, 0, &one);
       },
       0},
      {"drawn into by a copy", kBase,
       [&](IDirectDrawSurface7* s) {
         // A null rectangle means the whole 2 x 1 source: black goes to (1, 1) and kChanged to (2,
         // 1).
         ASSERT_EQ(s->BltFast(1, 1, BlackThenChanged(), nullptr, DDBLTFAST_WAIT), DD_OK);
       },
       kChanged},
      {"drawn into by a keyed copy", kBase,
       [&](IDirectDrawSurface7* s) {
         // The key leaves out the black pixel, so (1, 1) keeps the base colour and only (2, 1)
         // changes.
         ASSERT_EQ(s->BltFast(1, 1, BlackThenChanged(), nullptr, DDBLTFAST_WAIT | DDBLTFAST_SRCCOLORKEY), DD_OK);
       },
       kChanged},
      {"drawn into through its device context", kBase,
       [](IDirectDrawSurface7* s) {
         HDC dc = nullptr;
         ASSERT_EQ(s->GetDC(&dc), DD_OK);
         DrawThroughDC(dc, 2, 1, kChanged);
         s->ReleaseDC(dc);
       },
       kChanged},
      {"filled while its device context is out, then drawn into", kBase,
       [](IDirectDrawSurface7* s) {
         HDC dc = nullptr;
         ASSERT_EQ(s->GetDC(&dc), DD_OK);
         // The fill makes the surface one colour again while the context can still draw on it.
         // Treating the fill as final would lose the pixel drawn next.
         Fill(s, kBase);
         DrawThroughDC(dc, 2, 1, kChanged);
         s->ReleaseDC(dc);
       },
       kChanged},
      {"written through its raw pixels after a fill", kBase,
       [](IDirectDrawSurface7* s) {
         DDrawPixels p{};
         // The pointer is taken before the fill and written through after it, so no call on the
         // surface announces the change. The copy must find it all the same.
         DDrawGetPixels(s, &p);
         Fill(s, kBase);
         // Row 1, column 2: the surface is 4 wide with a pitch of 16 bytes, which gives index 6.
         p.pixels[1 * (p.pitchBytes / 4) + 2] = kChanged;
       },
       kChanged},
  };
  for (const auto& c : cases) {
    for (const bool keyed : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (keyed ? ", keyed copy" : ", copy"));
      IDirectDrawSurface7* source = Offscreen(4, 3);
      // A base of 0 is not filled, so the first case covers a surface that nothing has touched
      // since it was made.
      if (c.base != 0) Fill(source, c.base);
      // A null change is an empty function, and calling one would throw.
      if (c.change) c.change(source);
      DDCOLORKEY key{0, 0};
      // The key is set in both passes. The plain pass thereby also shows that a key has no effect
      // unless the copy asks for it by flag.
      ASSERT_EQ(source->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
      IDirectDrawSurface7* target = Offscreen(6, 5);
      Fill(target, kTargetColour);
      // Three columns and three rows go to (2, 2), so source (2, 1) lands on target (3, 3) and
      // source (1, 0) on (2, 2).
      const RECT rect{1, 0, 4, 3};
      ASSERT_EQ(target->BltFast(2, 2, source, &rect, DDBLTFAST_WAIT | (keyed ? DDBLTFAST_SRCCOLORKEY : 0)), DD_OK);
      // In a keyed copy a black pixel is skipped and the target's earlier colour shows in its
      // place.
      const auto shown = [&](std::uint32_t pixel) { return keyed && pixel == 0 ? kTargetColour : pixel; };
      EXPECT_EQ(At(target, 3, 3), shown(c.pixel)) << "the changed pixel";
      EXPECT_EQ(At(target, 2, 2), shown(c.rest)) << "another pixel";
      // The copy covers x 2 to 4 and y 2 to 4; this pixel and the next one checked lie one column
      // outside it.
      EXPECT_EQ(At(target, 1, 2), kTargetColour) << "left of the copy";
      EXPECT_EQ(At(target, 5, 4), kTargetColour) << "right of the copy";
    }
  }
}

TEST_F(Device, ACopyOntoThePrimaryLandsInTheWindowThere) {
  RegisterPlainWindowClass("Velmora_Test");
  // A popup without a border, so its drawable area begins exactly at (300, 200).
  const HWND window = CreateWindowExA(0, "Velmora_Test", "t", WS_POPUP | WS_VISIBLE, 300, 200, 20, 10, nullptr,
                                      nullptr, nullptr, nullptr);
  IDirectDrawSurface7* primary = Primary();
  IDirectDrawSurface7* frame = Offscreen(8, 6);
  Number(frame);
  // The frame's top-left 2 × 2 falls left of and above the window.
  EXPECT_EQ(primary->BltFast(298, 198, frame, nullptr, DDBLTFAST_WAIT), DD_OK);
  // Frame pixel (2, 2) falls on screen position 298 + 2, 198 + 2, the window's first pixel.
  EXPECT_EQ(UserScreenPixel(300, 200), At(frame, 2, 2));
  // The frame's last pixel, at 298 + 7 and 198 + 5; the column after it, 306, is checked below as
  // not covered.
  EXPECT_EQ(UserScreenPixel(305, 203), At(frame, 7, 5));
  EXPECT_EQ(UserScreenPixel(299, 200), 0u) << "the desktop keeps nothing";
  EXPECT_EQ(UserScreenPixel(306, 203), 0u) << "the window's part the copy missed stays black";

  // The whole 8 x 6 frame, placed 4 pixels before the screen's right edge, reaches 4 past it. The
  // screen's edge refuses a copy, whereas the window's edge above merely cut it.
  const RECT pastScreen{0, 0, 8, 6};
  EXPECT_EQ(primary->BltFast(static_cast<DWORD>(GetSystemMetrics(SM_CXSCREEN) - 4), 0, frame, &pastScreen,
                             DDBLTFAST_WAIT),
            DDERR_INVALIDRECT);
  EXPECT_EQ(frame->BltFast(0, 0, primary, nullptr, DDBLTFAST_WAIT), DDERR_UNSUPPORTED) << "the screen is not read";
  DestroyWindow(window);
}

TEST_F(Device, DeviceContextsAreHandedOutOneAtATime) {
  IDirectDrawSurface7* s = Offscreen(4, 4);
  HDC dc = nullptr;
  HDC second = nullptr;
  ASSERT_EQ(s->GetDC(&dc), DD_OK);
  EXPECT_NE(dc, nullptr);
  EXPECT_EQ(s->GetDC(&second), DDERR_DCALREADYCREATED);
  // The refused GetDC handed out no context, so there is none under this handle to release.
  EXPECT_EQ(s->ReleaseDC(second), DDERR_NODC);
  EXPECT_EQ(s->ReleaseDC(dc), DD_OK);
  EXPECT_EQ(s->ReleaseDC(dc), DDERR_NODC) << "a second release";
  // Left unreleased on purpose, so that TearDown releases a surface whose context is still out.
  ASSERT_EQ(s->GetDC(&dc), DD_OK) << "free again after the release";
  EXPECT_EQ(Primary()->GetDC(&second), DDERR_UNSUPPORTED);
  // The surface's release deletes the context still held (ASan checks it is not leaked).
}

TEST_F(Device, SurfacesOutliveTheirDevice) {
  IDirectDrawSurface7* s = Offscreen(4, 4);
  // AddRef and Release both return the new count, which starts at 1 for the reference taken in
  // SetUp.
  EXPECT_EQ(dd->AddRef(), 2u);
  EXPECT_EQ(dd->Release(), 1u);
  EXPECT_EQ(dd->Release(), 0u);
  // The last reference is gone, so TearDown must not release the device again.
  dd = nullptr;
  DDBLTFX fill{};
  fill.dwSize = sizeof fill;
  fill.dwFillColor = 9;
  // The fill has to work with the device gone. TearDown then releases the surface, still on its
  // list, and expects the live count to reach 0.
  EXPECT_EQ(s->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fill), DD_OK);
}

TEST_F(Device, FailuresOnRequestComeAfterTheCallsLetThrough) {
  // With 1 and 1, one GetSurfaceDesc call passes, the next fails with the given code and the third
  // works again. The request names a single kind of call, so the CreateSurface inside Offscreen is
  // unaffected.
  DDrawFailNext(DDrawCall::kGetSurfaceDesc, DDERR_GENERIC, 1, 1);
  IDirectDrawSurface7* s = Offscreen(4, 4);
  DDSURFACEDESC2 desc{};
  desc.dwSize = sizeof desc;
  EXPECT_EQ(s->GetSurfaceDesc(&desc), DD_OK);
  EXPECT_EQ(s->GetSurfaceDesc(&desc), DDERR_GENERIC);
  EXPECT_EQ(s->GetSurfaceDesc(&desc), DD_OK);
}

}  // namespace
