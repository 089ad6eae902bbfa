// A font file's text through SDL2_ttf: FreeType's anti-aliased glyphs blended into the picture.
// SDL2_ttf needs no SDL video, so this works headless.
#include <SDL_ttf.h>

#include "platform/user32/popup_paint_private.h"

namespace {

// Measures and draws UTF-8 text with one open SDL2_ttf font. OpenTtfFace hands each face its font
// together with one TTF_Init, and the destructor gives both back; SDL2_ttf counts its
// initialisations, so closing one face leaves others working. Draw renders the text in white and
// blends the wanted colour through its alpha.
class TtfFace : public TextFace {
 public:
  explicit TtfFace(TTF_Font* font) : font_(font) {}
  ~TtfFace() override {
    // The font goes first: it must not be closed after the last TTF_Quit.
    TTF_CloseFont(font_);
    TTF_Quit();
  }
  TtfFace(const TtfFace&) = delete;
  TtfFace& operator=(const TtfFace&) = delete;

  int LineHeight() const override { return TTF_FontLineSkip(font_); }
  int Ascent() const override { return TTF_FontAscent(font_); }
  int Width(const std::string& utf8) const override {
    int width = 0;
    if (utf8.empty() || TTF_SizeUTF8(font_, utf8.c_str(), &width, nullptr) != 0) return 0;
    return width;
  }
  void Draw(PopupPicture& picture, int x, int top, const std::string& utf8, std::uint32_t colour) const override;
  bool Provides(char32_t character) const override { return TTF_GlyphIsProvided32(font_, character) != 0; }

 private:
  TTF_Font* font_;
};

// The rendered surface is white with the glyphs' coverage in its alpha channel.
void TtfFace::Draw(PopupPicture& picture, int x, int top, const std::string& utf8, std::uint32_t colour) const {
  if (utf8.empty()) return;
  SDL_Surface* rendered = TTF_RenderUTF8_Blended(font_, utf8.c_str(), SDL_Color{255, 255, 255, 255});
  if (rendered == nullptr) return;
  SDL_Surface* surface = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(rendered);
  if (surface == nullptr) return;
  for (int row = 0; row < surface->h; ++row) {
    // Rows are stepped by pitch, in bytes, because a row may be padded beyond its pixels.
    const auto* line = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) + row * surface->pitch);
    for (int column = 0; column < surface->w; ++column) {
      // The top byte of an ARGB8888 word is alpha: 0x80FFFFFF gives coverage 128 of 255.
      BlendPixel(picture, x + column, top + row, colour, static_cast<int>(line[column] >> 24));
    }
  }
  SDL_FreeSurface(surface);
}

}  // namespace

std::unique_ptr<TextFace> OpenTtfFace(const std::string& path, int pixelSize) {
  if (path.empty() || TTF_Init() != 0) return nullptr;
  TTF_Font* font = TTF_OpenFont(path.c_str(), pixelSize);
  if (font == nullptr) {
    // Balances the TTF_Init above, since no face exists whose destructor would do it.
    TTF_Quit();
    return nullptr;
  }
  return std::make_unique<TtfFace>(font);
}
