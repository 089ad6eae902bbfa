// The window stand-in: client areas, SetWindowPos flags, refused calls, the headless screen, message boxes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/user32/user32.h"
#include "platform/user32/user32_control.h"
#include "tests/support/plain_window_class.h"

namespace {

// Checks an in-memory model of top-level windows through its Win32-style calls: create a window,
// change or destroy it, then read back its rectangles, style bits, handle validity and screen
// pixels. The tests mostly hold their windows in an owner object that destroys the window when the
// scope ends, so a failed assertion leaves no window behind. The last tests depend on process-wide
// state, namely a screen that windows share and one message-box listener, and the fixture resets
// that listener after its test.
constexpr DWORD kCaptionStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

// A window that goes with the test.
class TestWindow {
 public:
  // The default frame is given by its edges and measures 300 by 200 pixels; later size checks
  // count on that 300.
  explicit TestWindow(DWORD style = kCaptionStyle, DWORD exStyle = 0, RECT frame = RECT{10, 20, 310, 220})
      : handle_(Make(style, exStyle, frame)) {}
  ~TestWindow() { DestroyWindow(handle_); }
  // The destructor destroys the handle, so a copy would destroy the same window twice.
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;
  HWND get() const { return handle_; }

 private:
  static HWND Make(DWORD style, DWORD exStyle, RECT frame) {
    // Registration runs for each window made here, so the class exists before creation whichever
    // test runs first, and a test may build several windows.
    RegisterPlainWindowClass("Velmora_Test");
    // Creation takes a width and height where the frame holds edges: 310 - 10 gives 300 and 220 -
    // 20 gives 200.
    return CreateWindowExA(exStyle, "Velmora_Test", "test", style, frame.left, frame.top, frame.right - frame.left,
                           frame.bottom - frame.top, nullptr, nullptr, nullptr, nullptr);
  }

  HWND handle_;
};

// Maps the client point (0, 0) to screen coordinates, which shows how far the borders and caption
// push the client area in from the frame's corner.
POINT ClientOrigin(HWND window) {
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  return origin;
}

TEST(Window, ClientAreaIsWhatAdjustWindowRectExPromises) {
  const struct {
    const char* name;
    DWORD style;
    DWORD exStyle;
  } cases[] = {
      {"caption", kCaptionStyle, 0},
      {"overlapped window (thick frame)", WS_OVERLAPPEDWINDOW, 0},
      {"popup", WS_POPUP, 0},
      {"popup with border", WS_POPUP | WS_BORDER, 0},
      {"caption with client edge", kCaptionStyle, WS_EX_CLIENTEDGE},
      {"popup with modal frame", WS_POPUP, WS_EX_DLGMODALFRAME},
  };
  for (const auto& c : cases) {
    // The wanted client area starts at (0, 0), so after the adjustment the left and top edges are
    // zero or negative and their sizes are the border widths.
    RECT frame{0, 0, 452, 280};
    ASSERT_TRUE(AdjustWindowRectEx(&frame, c.style, FALSE, c.exStyle));
    EXPECT_LE(frame.left, 0) << c.name;
    EXPECT_LE(frame.top, frame.left) << c.name << ": the caption, if any, adds to the top only";
    // The outer size comes from the adjusted frame, and the window is placed at (100, 50). If the
    // adjusted left edge were -3, the client area would have to begin at x = 103.
    TestWindow window(c.style, c.exStyle, RECT{100, 50, 100 + frame.right - frame.left, 50 + frame.bottom - frame.top});
    RECT client{};
    ASSERT_TRUE(GetClientRect(window.get(), &client)) << c.name;
    EXPECT_EQ(client.right, 452) << c.name;
    EXPECT_EQ(client.bottom, 280) << c.name;
    const POINT origin = ClientOrigin(window.get());
    EXPECT_EQ(origin.x, 100 - frame.left) << c.name;
    EXPECT_EQ(origin.y, 50 - frame.top) << c.name;
  }
  // A menu bar grows the frame upwards, so the top with a menu is the smaller number and the
  // difference comes out positive.
  RECT withMenu{0, 0, 10, 10};
  RECT withoutMenu = withMenu;
  AdjustWindowRectEx(&withMenu, kCaptionStyle, TRUE, 0);
  AdjustWindowRectEx(&withoutMenu, kCaptionStyle, FALSE, 0);
  EXPECT_EQ(withoutMenu.top - withMenu.top, kFrameMenu);
  EXPECT_FALSE(AdjustWindowRectEx(nullptr, kCaptionStyle, FALSE, 0));
}

// The steps build on one another: each starts from the position, size and style bits that the
// calls before it left on the same window.
TEST(Window, SetWindowPosHonoursItsFlags) {
  TestWindow window;
  const HWND w = window.get();
  RECT frame{};
  // The zero width and height would collapse the window if SWP_NOSIZE were ignored.
  ASSERT_TRUE(SetWindowPos(w, nullptr, 5, 6, 0, 0, SWP_NOSIZE | SWP_NOZORDER));
  GetWindowRect(w, &frame);
  EXPECT_EQ(frame.left, 5);
  EXPECT_EQ(frame.top, 6);
  EXPECT_EQ(frame.right - frame.left, 300) << "SWP_NOSIZE keeps the size";

  // 999 is a position that must not show up anywhere. With the corner still at (5, 6), a size of
  // 120 by 80 puts the right edge at 125 and the bottom at 86.
  ASSERT_TRUE(SetWindowPos(w, nullptr, 999, 999, 120, 80, SWP_NOMOVE | SWP_NOZORDER));
  GetWindowRect(w, &frame);
  EXPECT_EQ(frame.left, 5) << "SWP_NOMOVE keeps the position";
  EXPECT_EQ(frame.right, 125);
  EXPECT_EQ(frame.bottom, 86);

  // GetWindowLongA returns a signed LONG while the style constants are unsigned, hence the cast
  // before masking.
  EXPECT_EQ(GetWindowLongA(w, GWL_STYLE) & static_cast<LONG>(WS_VISIBLE), 0) << "created without WS_VISIBLE";
  SetWindowPos(w, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  EXPECT_NE(GetWindowLongA(w, GWL_STYLE) & static_cast<LONG>(WS_VISIBLE), 0);
  EXPECT_NE(GetWindowLongA(w, GWL_EXSTYLE) & static_cast<LONG>(WS_EX_TOPMOST), 0);
  SetWindowPos(w, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_HIDEWINDOW);
  EXPECT_EQ(GetWindowLongA(w, GWL_STYLE) & static_cast<LONG>(WS_VISIBLE), 0);
  EXPECT_NE(GetWindowLongA(w, GWL_EXSTYLE) & static_cast<LONG>(WS_EX_TOPMOST), 0) << "SWP_NOZORDER keeps it topmost";
  SetWindowPos(w, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(GetWindowLongA(w, GWL_EXSTYLE) & static_cast<LONG>(WS_EX_TOPMOST), 0)
      << "a window sent to the bottom is no longer topmost";
}

TEST(Window, RefusesWhatItDoesNotProvideAndForgetsDestroyedWindows) {
  EXPECT_EQ(CreateWindowExA(0, nullptr, "t", kCaptionStyle, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
  // Creating this window also registers the class, so the next refusal is due to the parent handle
  // and not to an unknown class.
  TestWindow parent;
  EXPECT_EQ(CreateWindowExA(0, "Velmora_Test", "t", kCaptionStyle, 0, 0, 10, 10, parent.get(), nullptr, nullptr,
                            nullptr),
            nullptr)
      << "only top-level windows";
  EXPECT_EQ(CreateWindowExA(0, "Unregistered", "t", kCaptionStyle, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
            nullptr)
      << "only windows of a registered class";

  // This is a raw handle because the test destroys the window itself and then keeps using the
  // stale value.
  HWND gone = CreateWindowExA(0, "Velmora_Test", "t", kCaptionStyle, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(gone, nullptr);
  EXPECT_TRUE(IsWindow(gone));
  EXPECT_TRUE(DestroyWindow(gone));
  RECT r{};
  POINT p{};
  EXPECT_FALSE(IsWindow(gone));
  EXPECT_FALSE(DestroyWindow(gone));
  EXPECT_FALSE(GetWindowRect(gone, &r));
  EXPECT_FALSE(GetClientRect(gone, &r));
  EXPECT_FALSE(ClientToScreen(gone, &p));
  EXPECT_FALSE(SetWindowPos(gone, HWND_TOPMOST, 0, 0, 1, 1, 0));
  // Zero means failure here: the live window's style has caption bits set and could not read as
  // zero.
  EXPECT_EQ(GetWindowLongA(gone, GWL_STYLE), 0);
}

TEST(Screen, HeadlessScreenHasItsFixedSize) {
  ASSERT_TRUE(UserIsHeadless()) << "the tests run with SDL's dummy video driver";
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), kHeadlessScreenWidth);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), kHeadlessScreenHeight);
}

TEST(Screen, CopiesLandOnlyInVisibleClientAreas) {
  // A popup without a border has a client area equal to its frame, here 4 by 3 pixels.
  TestWindow shown(WS_POPUP | WS_VISIBLE, 0, RECT{100, 100, 104, 103});
  TestWindow hidden(WS_POPUP, 0, RECT{200, 100, 204, 103});
  // A 6 × 5 block from (98, 99): it covers the shown window's client area and a frame round it.
  std::vector<std::uint32_t> block(6 * 5);
  // Counting from i + 1 keeps zero out of the block, because zero is what an untouched pixel
  // reads.
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = 0x00010000u * static_cast<std::uint32_t>(i + 1);
  // The last argument is the row pitch in bytes: six pixels of four bytes.
  UserScreenWrite(98, 99, 6, 5, block.data(), 6 * 4);
  for (int y = 99; y < 104; ++y) {
    for (int x = 98; x < 104; ++x) {
      const bool inside = x >= 100 && x < 104 && y >= 100 && y < 103;
      // Screen pixel (100, 100) is row 1, column 2 of the block, so index 8 and value 0x00090000.
      const std::uint32_t expected = inside ? block[static_cast<std::size_t>((y - 99) * 6 + (x - 98))] : 0;
      EXPECT_EQ(UserScreenPixel(x, y), expected) << "at (" << x << ", " << y << ")";
    }
  }
  UserScreenWrite(200, 100, 4, 3, block.data(), 6 * 4);
  // The window is shown only after the write, which proves that the pixels were dropped and not
  // held back until it became visible.
  SetWindowPos(hidden.get(), nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
  EXPECT_EQ(UserScreenPixel(200, 100), 0u) << "a hidden window received nothing";

  // The size goes from 4 by 3 to 3 by 4. Pixel (100, 100) lies in both areas and held a block
  // value, so reading zero means the contents were reset.
  SetWindowPos(shown.get(), nullptr, 0, 0, 3, 4, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(UserScreenPixel(100, 100), 0u) << "a new client size starts black";
}

class MessageBoxes : public ::testing::Test {
 protected:
  struct Box {
    HWND owner;
    std::string text;
    std::string caption;
    UINT type;
  };
  // The listener is a plain function pointer, so the fixture travels through the untyped last
  // argument. The texts are copied into strings and can be checked after the call returns.
  static void Record(HWND owner, const char* text, const char* caption, UINT type, void* self) {
    static_cast<MessageBoxes*>(self)->boxes.push_back(Box{owner, text, caption, type});
  }
  // The listener holds a pointer to this fixture, which must be gone before the fixture is
  // destroyed.
  void TearDown() override { SetMessageBoxListener(nullptr, nullptr); }
  std::vector<Box> boxes;
};

TEST_F(MessageBoxes, GoToTheListenerOrToStandardError) {
  TestWindow owner;
  SetMessageBoxListener(&MessageBoxes::Record, this);
  EXPECT_EQ(MessageBoxA(owner.get(), "DirectDrawInitError.", "ERROR!", MB_OK | MB_ICONEXCLAMATION), IDOK);
  // A box with other buttons returns 0 and does not reach the listener, which is why only one box
  // is counted below.
  EXPECT_EQ(MessageBoxA(nullptr, "question", "?", MB_OK | 0x4 /* MB_YESNO */), 0) << "only the OK button";
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].owner, owner.get());
  EXPECT_EQ(boxes[0].text, "DirectDrawInitError.");
  EXPECT_EQ(boxes[0].caption, "ERROR!");
  EXPECT_EQ(boxes[0].type, MB_OK | MB_ICONEXCLAMATION);

  SetMessageBoxListener(nullptr, nullptr);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(MessageBoxA(owner.get(), "CreatePartsError", "ERROR!", MB_OK | MB_ICONEXCLAMATION), IDOK);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "ERROR!: CreatePartsError\n")
      << "headless, a box is its caption and text on standard error";
}

}  // namespace
