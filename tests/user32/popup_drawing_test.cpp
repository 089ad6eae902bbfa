// The system menu's and message boxes' pictures: golden pictures, hit testing, mnemonics, the
// built-in font and hostile text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/user32/popup_drawing_private.h"
#include "platform/user32/popup_paint_private.h"
#include "platform/user32/user32.h"
#include "tests/support/png_image.h"

namespace {

// Draws menus and message boxes into pixel buffers and makes no window. The pictures are compared
// with stored PNG files, and their pixels are also held against what MenuLineAt and
// MessageBoxOkButton report, so drawing and hit testing cannot drift apart. The choice between the
// font file and the built-in font is a switch shared by all drawing calls, so the tests set it
// before they draw and the fixture puts it back. Label parsing is checked on text alone.
constexpr std::uint32_t kHighlight = 0x0A246A;
constexpr std::uint32_t kBlack = 0x000000;

// Separators count as entries, so the indices used below are 0 Minimize, 1 Close, 3 Load and 5
// About.
const std::vector<MenuLine> kSystemMenu = {
    {"&Minimize", false}, {"&Close", false}, {"", true}, {"&Load", false}, {"", true}, {"&About...", false},
};
const char kBoxCaption[] = "VersionInfo";
const char kBoxText[] = "Velmora 0.04\n  the Velmora authors";

// Each test starts and ends with the font file's text.
class PopupDrawing : public ::testing::Test {
 protected:
  void SetUp() override { PopupTextForceFallbackFont(false); }
  void TearDown() override { PopupTextForceFallbackFont(false); }
};

PixelImage ImageOf(const PopupPicture& picture) {
  PixelImage image;
  image.width = picture.width;
  image.height = picture.height;
  image.pixels = picture.pixels;
  return image;
}

// Compares with tests/user32/golden/NAME.png; VELMORA_UPDATE_GOLDEN=1 writes the file instead.
void ExpectGolden(const std::string& name, const PopupPicture& picture) {
  const std::string path = std::string(VELMORA_SOURCE_DIR) + "/tests/user32/golden/" + name + ".png";
  // Only the variable's presence is tested, so even a value of 0 rewrites the files. The early
  // return means that such a run compares nothing.
  if (std::getenv("VELMORA_UPDATE_GOLDEN") != nullptr) {
    ASSERT_TRUE(WritePng(path, ImageOf(picture))) << path;
    return;
  }
  PixelImage expected;
  // A failed ASSERT leaves only this helper; the calling test goes on to its next picture.
  ASSERT_TRUE(ReadPng(path, expected)) << "missing picture " << path;
  // ComparePixels answers with a description of the difference, which is empty when the pictures
  // agree.
  EXPECT_EQ(ComparePixels(expected, ImageOf(picture)), "") << name << " against " << path;
}

std::uint32_t PixelAt(const PopupPicture& picture, int x, int y) {
  // Rows follow each other without padding: in a picture 100 wide, x 5 and y 2 is element 205.
  // Nothing checks the range, so callers must stay inside the picture.
  return picture.pixels[static_cast<std::size_t>(y) * picture.width + x];
}

TEST_F(PopupDrawing, PicturesMatchTheirGoldens) {
  ExpectGolden("menu", DrawMenuPopup(kSystemMenu, -1));
  ExpectGolden("menu_close_highlighted", DrawMenuPopup(kSystemMenu, 1));
  ExpectGolden("version_box", DrawMessageBoxPicture(kBoxCaption, kBoxText, MB_OK | MB_ICONINFORMATION));
  // Holds for every drawing call that follows, so the font file's pictures have to be drawn above
  // this line.
  PopupTextForceFallbackFont(true);
  ExpectGolden("menu_builtin_font", DrawMenuPopup(kSystemMenu, 3));
  ExpectGolden("version_box_builtin_font", DrawMessageBoxPicture(kBoxCaption, kBoxText, MB_OK | MB_ICONINFORMATION));
}

// Japanese, Korean and Chinese text is drawn with a font that has its characters, when one is
// installed (scripts/packages.txt installs CJK fonts): each character its own glyph, where a
// font without them draws the same box for every one.
TEST_F(PopupDrawing, CjkTextIsDrawnWithAFontThatCoversIt) {
  for (const char32_t c : {U'日', U'の', U'テ', U'한', U'국', U'中', U'文', U'體', U'話'}) {
    EXPECT_TRUE(PopupFace().Provides(c)) << "U+" << std::hex << static_cast<unsigned>(c);
  }
  const PopupPicture japanese = DrawMessageBoxPicture("日本", "日本語", MB_OK);
  const PopupPicture korean = DrawMessageBoxPicture("日本", "한국어", MB_OK);
  const PopupPicture chinese = DrawMessageBoxPicture("日本", "中文字", MB_OK);
  ASSERT_EQ(japanese.width, korean.width);
  EXPECT_NE(japanese.pixels, korean.pixels) << "two texts of as many characters draw alike: boxes";
  EXPECT_NE(korean.pixels, chinese.pixels);
}

// The rows MenuLineAt gives each entry are exactly the rows its highlight covers, at a column
// of the left margin (no text there); separators and the border belong to no entry.
TEST_F(PopupDrawing, MenuLineAtMatchesTheHighlightedRows) {
  for (bool builtin : {false, true}) {
    PopupTextForceFallbackFont(builtin);
    const PopupPicture plain = DrawMenuPopup(kSystemMenu, -1);
    const int column = 5;
    for (std::size_t entry = 0; entry < kSystemMenu.size(); ++entry) {
      const PopupPicture lit = DrawMenuPopup(kSystemMenu, static_cast<int>(entry));
      int litRows = 0;
      for (int y = 0; y < plain.height; ++y) {
        const bool isLit = PixelAt(lit, column, y) == kHighlight;
        litRows += isLit ? 1 : 0;
        // Fails in both directions: when a lit row belongs to another entry, and when an unlit row
        // is given to this one.
        EXPECT_EQ(MenuLineAt(kSystemMenu, column, y) == static_cast<int>(entry), isLit)
            << "entry " << entry << " row " << y << (builtin ? " (built-in font)" : "");
      }
      // An entry must light at least one row, and a separator none even when its index is passed
      // as the highlighted one.
      EXPECT_EQ(litRows > 0, !kSystemMenu[entry].separator) << "entry " << entry;
    }
    // Takes each side twice, once on the border itself and once just beyond it. Column 0 and
    // column width - 1 are border, while -1 and width lie outside the picture.
    for (const POINT outside : {POINT{-1, 10}, POINT{0, 10}, POINT{plain.width - 1, 10}, POINT{plain.width, 10},
                                POINT{20, 0}, POINT{20, -1}, POINT{20, plain.height - 1}, POINT{20, plain.height}}) {
      EXPECT_EQ(MenuLineAt(kSystemMenu, outside.x, outside.y), -1) << outside.x << "," << outside.y;
    }
  }
  EXPECT_EQ(MenuLineAt({}, 5, 5), -1);
}

TEST(MenuLabels, MnemonicsAndShownText) {
  struct Case {
    const char* text;
    char mnemonic;
    const char* shown;
  };
  // A doubled & is a literal one, and a single & marks the next character and is not shown.
  // "&&&Run" is therefore a literal & followed by a marked R. The first marker wins, the key is
  // given in lower case, and a marker after the tab vanishes without giving a key.
  const Case cases[] = {
      {"&Minimize", 'm', "Minimize"},
      {"E&xit", 'x', "Exit"},
      {"&1st", '1', "1st"},
      {"&&Both", 0, "&Both"},
      {"Save && &Quit", 'q', "Save & Quit"},
      {"&&&Run", 'r', "&Run"},
      {"&First &Second", 'f', "First Second"},
      {"&Close\tAlt+F4", 'c', "Close\tAlt+F4"},
      {"Close\tAlt+&F4", 0, "Close\tAlt+F4"},
      {"No mnemonic", 0, "No mnemonic"},
      {"trailing&", 0, "trailing"},
      {"&", 0, ""},
      {"&\xC3\x89t\xC3\xA9", 0, "\xC3\x89t\xC3\xA9"},  // a non-ASCII letter is no key to press
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MenuLineMnemonic(MenuLine{c.text, false}), c.mnemonic) << c.text;
    EXPECT_EQ(ParseLabel(c.text).shown, c.shown) << c.text;
  }
  // A separator has no key, whatever its text says.
  EXPECT_EQ(MenuLineMnemonic(MenuLine{"&Sep", true}), 0);
  const Label accented = ParseLabel("&\xC3\x89t\xC3\xA9");
  EXPECT_EQ(accented.mnemonicBegin, 0u);
  // The offsets are bytes of the shown text with the end exclusive; this first letter takes two
  // bytes in UTF-8.
  EXPECT_EQ(accented.mnemonicEnd, 2u) << "the underline spans the whole character";
}

// The mnemonic is underlined: the line differs from the same text without the marker only in a
// horizontal run below the letter.
TEST_F(PopupDrawing, MnemonicIsUnderlined) {
  for (bool builtin : {false, true}) {
    PopupTextForceFallbackFont(builtin);
    const PopupPicture marked = DrawMenuPopup({{"&Load", false}}, -1);
    const PopupPicture plain = DrawMenuPopup({{"Load", false}}, -1);
    // Equal sizes are needed before pixels can be compared at the same coordinates, and they show
    // that the marker takes up no room.
    ASSERT_EQ(marked.width, plain.width);
    ASSERT_EQ(marked.height, plain.height);
    std::vector<int> differingRows;
    for (int y = 0; y < marked.height; ++y) {
      for (int x = 0; x < marked.width; ++x) {
        if (PixelAt(marked, x, y) != PixelAt(plain, x, y)) {
          EXPECT_EQ(PixelAt(marked, x, y), kBlack) << x << "," << y;
          // Rows are visited from top to bottom, so comparing with the last one stored is enough
          // to list each row once.
          if (differingRows.empty() || differingRows.back() != y) differingRows.push_back(y);
        }
      }
    }
    // No row would mean that the underline is missing, several that the letters themselves were
    // moved or changed.
    EXPECT_EQ(differingRows.size(), 1u) << (builtin ? "built-in font" : "font file");
  }
}

TEST_F(PopupDrawing, BuiltInFontDrawsText) {
  PopupTextForceFallbackFont(true);
  const PopupPicture empty = DrawMenuPopup({{"", false}}, -1);
  const PopupPicture text = DrawMenuPopup({{"Minimize", false}}, -1);
  int inked = 0;
  for (int y = 0; y < text.height; ++y) {
    for (int x = 0; x < std::min(text.width, empty.width); ++x) inked += PixelAt(text, x, y) == kBlack ? 1 : 0;
  }
  EXPECT_GT(inked, 20) << "the letters of \"Minimize\" are drawn";
  PopupTextForceFallbackFont(false);
  // Equal pixels would mean that switching back to the font file had no effect on the drawing.
  EXPECT_NE(ImageOf(DrawMenuPopup({{"Minimize", false}}, -1)).pixels, ImageOf(text).pixels);
}

// The OK button is where the picture shows it: inside the box, framed in black (the default
// button), below the text.
TEST_F(PopupDrawing, OkButtonIsWhereItIsDrawn) {
  const char* const texts[] = {"", "x", kBoxText, "one\ntwo\nthree\nfour\nfive"};
  for (UINT type : {MB_OK, MB_ICONERROR, MB_ICONQUESTION, MB_ICONEXCLAMATION, MB_ICONINFORMATION}) {
    for (const char* text : texts) {
      const PopupPicture box = DrawMessageBoxPicture("Caption", text, type);
      const RECT ok = MessageBoxOkButton("Caption", text, type);
      // An ASSERT, because PixelAt below would read outside the buffer for a button that is not
      // within the picture.
      ASSERT_TRUE(ok.left > 0 && ok.top > 0 && ok.right < box.width && ok.bottom < box.height) << text;
      EXPECT_EQ(ok.right - ok.left, 75);
      EXPECT_EQ(ok.bottom - ok.top, 23);
      // The right and bottom edges of a RECT are exclusive, so the last pixel of the button is one
      // less in each direction.
      for (const POINT corner : {POINT{ok.left, ok.top}, POINT{ok.right - 1, ok.bottom - 1}}) {
        EXPECT_EQ(PixelAt(box, corner.x, corner.y), kBlack) << "type " << type << ", text " << text;
      }
    }
  }
}

// Long lines wrap so that the box stays narrower than the program's 452-pixel window; '\n'
// starts a new line.
TEST_F(PopupDrawing, LongTextWrapsAndNewlinesBreak) {
  std::string paragraph;
  for (int i = 0; i < 40; ++i) paragraph += "word" + std::to_string(i) + " ";
  const PopupPicture one = DrawMessageBoxPicture("c", "word0", MB_OK);
  const PopupPicture two = DrawMessageBoxPicture("c", "word0\nword1", MB_OK);
  const PopupPicture wrapped = DrawMessageBoxPicture("c", paragraph.c_str(), MB_OK | MB_ICONERROR);
  const int lineHeight = PopupFace().LineHeight();
  // One '\n' adds exactly one line height; the caption, the margins and the button take the same
  // room in both boxes.
  EXPECT_EQ(two.height - one.height, lineHeight);
  EXPECT_LT(wrapped.width, 452);
  EXPECT_GE(wrapped.height - one.height, 2 * lineHeight) << "forty words take at least three lines";
}

// Invalid UTF-8, control bytes and huge inputs draw bounded pictures without fault.
TEST_F(PopupDrawing, HostileTextStaysBounded) {
  // Held as std::string so that the entry with a NUL keeps all 10 bytes. The menu is given the
  // whole string, while the box gets it through c_str() and sees only "nul".
  const std::string hostile[] = {
      "\xFF\xFE\xFD",
      "cut \xE3\x81",
      "overlong \xC0\xAF and surrogate \xED\xA0\x80",
      "\x80\x80\x80 lone continuations",
      std::string("nul\0inside", 10),
      "\t\r\x01\x1B[31m",
      "&\xFF",
      std::string(100000, 'W'),
      std::string(100000, '\n'),
      std::string(30000, ' ') + "x",
      [] {
        std::string s;
        for (int i = 0; i < 20000; ++i) s += "\xE6\xBC\xA2";  // one CJK word, no spaces
        return s;
      }(),
  };
  for (bool builtin : {false, true}) {
    PopupTextForceFallbackFont(builtin);
    for (const std::string& text : hostile) {
      const PopupPicture menu = DrawMenuPopup({{text, false}, {"", true}, {text, false}}, 0);
      // The buffer must match the stated size exactly, since pixels are addressed by width and
      // row.
      EXPECT_EQ(menu.pixels.size(), static_cast<std::size_t>(menu.width) * menu.height);
      EXPECT_LE(menu.width, 1000) << text.substr(0, 20);
      // The result does not matter here; the call only has to return for such text.
      MenuLineMnemonic(MenuLine{text, false});
      const PopupPicture box = DrawMessageBoxPicture(text.c_str(), text.c_str(), MB_ICONEXCLAMATION);
      EXPECT_EQ(box.pixels.size(), static_cast<std::size_t>(box.width) * box.height);
      EXPECT_LE(box.width, 452) << text.substr(0, 20);
      EXPECT_LE(box.height, 1000) << text.substr(0, 20);
    }
  }
  // Null caption and text are accepted and still give a box with a width.
  const PopupPicture nulls = DrawMessageBoxPicture(nullptr, nullptr, MB_OK);
  EXPECT_GT(nulls.width, 0);
}

}  // namespace
