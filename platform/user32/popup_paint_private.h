// Private to the window-system stand-in: what the popup pictures are drawn with: a canvas of
// clipped fills and edges, the text faces (a font file through SDL2_ttf, or the built-in bitmap
// font), labels with their mnemonic and the message boxes' icons. All of it runs on the thread that runs the windows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/user32/popup_drawing_private.h"

// ---- Canvas (popup_canvas.cpp); everything is clipped to the picture ----

PopupPicture BlankPicture(int width, int height, std::uint32_t colour);
void FillRect(PopupPicture& picture, const RECT& rect, std::uint32_t colour);
// Mixes `colour` into the pixel by `coverage` (0 leaves it, 255 replaces it).
void BlendPixel(PopupPicture& picture, int x, int y, std::uint32_t colour, int coverage);
// The two-pixel 3D edge of classic controls along the inside of `rect`: `outer` and `inner`
// colour the top and left lines, `outerShadow` and `innerShadow` the bottom and right ones.
struct EdgeColours {
  std::uint32_t outer;
  std::uint32_t inner;
  std::uint32_t innerShadow;
  std::uint32_t outerShadow;
};
void DrawEdge(PopupPicture& picture, const RECT& rect, const EdgeColours& colours);

// The classic light-grey look that menus and boxes share.
constexpr std::uint32_t kPopupFace = 0xD4D0C8;
constexpr std::uint32_t kPopupText = 0x000000;
constexpr std::uint32_t kPopupLight = 0xFFFFFF;
constexpr std::uint32_t kPopupShadow = 0x808080;
constexpr std::uint32_t kPopupDarkShadow = 0x404040;
// The raised frame around a whole menu or box.
constexpr EdgeColours kPopupRaisedEdge{kPopupFace, kPopupLight, kPopupShadow, kPopupDarkShadow};

// ---- Text faces ----

class TextFace {
 public:
  virtual ~TextFace() = default;
  virtual int LineHeight() const = 0;  // pixels from one line's top to the next one's
  virtual int Ascent() const = 0;      // pixels from a line's top to its baseline
  // `utf8` is valid UTF-8 (see SanitizedUtf8).
  virtual int Width(const std::string& utf8) const = 0;
  virtual void Draw(PopupPicture& picture, int x, int top, const std::string& utf8, std::uint32_t colour) const = 0;
  // Whether the face has a glyph of its own for the character (not a box standing in for it).
  virtual bool Provides(char32_t character) const = 0;
};

// The built-in bitmap font (fallback_font.cpp): ASCII, a box for any other character.
const TextFace& FallbackFace();
// One of its glyphs enlarged `scale` times, its cell's top-left corner at (x, top); for symbols.
void DrawFallbackGlyph(PopupPicture& picture, int x, int top, char character, int scale, std::uint32_t colour);
// A scalable font file at `pixelSize` (ttf_face.cpp); null when it cannot be opened.
std::unique_ptr<TextFace> OpenTtfFace(const std::string& path, int pixelSize);
// The user-interface font's file (font_finder.cpp): DejaVu Sans through fontconfig, else its
// usual Debian path; "" when neither exists.
std::string FindUiFontFile();
// A font file that fontconfig finds to cover the character (a sans-serif one where it can),
// "" when none does (font_finder.cpp).
std::string FindFontFileCovering(char32_t character);
// Text in any script (font_chain.cpp): `first` draws what it has glyphs for; each other
// character goes to a font file that covers it, found on first need and kept; what no font
// covers, `first` draws.
std::unique_ptr<TextFace> OpenFontChain(std::unique_ptr<TextFace> first, int pixelSize);

// ---- Popup text (popup_text.cpp) ----

// The face popups use: the font file, opened on the first call and kept for the process, or
// the bitmap font when there is none (or the test hook asks for it).
const TextFace& PopupFace();
// `text` with every byte that starts no valid UTF-8 sequence replaced by U+FFFD.
std::string SanitizedUtf8(const char* text, std::size_t size);
// How many bytes of the start of `utf8` fit in `maxWidth` pixels, ending on a character boundary.
std::size_t FittingPrefixBytes(const TextFace& face, const std::string& utf8, int maxWidth);

// A label as shown: '&' markers taken out, "&&" as one '&'. The mnemonic is the byte range
// [mnemonicBegin, mnemonicEnd) of `shown`, empty when there is none.
struct Label {
  std::string shown;
  std::size_t mnemonicBegin;
  std::size_t mnemonicEnd;
};
Label ParseLabel(const std::string& utf8);
// Draws the label with its mnemonic underlined, as Windows draws menus and buttons.
void DrawLabel(PopupPicture& picture, int x, int top, const Label& label, std::uint32_t colour);

// ---- Message box icons (message_box_icons.cpp) ----

constexpr int kIconSize = 32;  // pixels, square
// Whether `type`'s MB_ICON* bits ask for an icon that DrawMessageBoxIcon knows.
bool MessageBoxHasIcon(UINT type);
// The icon for `type`, its top-left corner at (x, y).
void DrawMessageBoxIcon(PopupPicture& picture, int x, int y, UINT type);
