// Bitmap 112, the background: black, with the lanes of both players, the judge line across
// them, a white frame round the 256 × 256 image area and the counter labels.
#include <cstdio>

#include "glyphs.h"
#include "pictures.h"

namespace {

enum Colour : std::uint8_t { kBlack, kGrey, kDarkGrey, kGreen, kWhite };

const std::vector<Rgb> kPalette = {{0, 0, 0}, {128, 128, 128}, {45, 45, 45}, {0, 255, 0}, {255, 255, 255}};

constexpr int kWidth = 452;
constexpr int kHeight = 280;

// Grey one-pixel lines between the lanes of player 1 and of player 2.
constexpr int kLaneLineX[] = {20, 28, 36, 43, 51, 58, 66, 73, 81, 114, 122, 129, 137, 144, 152, 159, 167, 175};

// Dark grey lanes, as first and last column.
struct Columns {
  int first;
  int last;
};
constexpr Columns kLaneFills[] = {{29, 35}, {44, 50}, {59, 65}, {74, 80}, {115, 121}, {130, 136}, {145, 151}, {160, 166}};

// The judge line: two green rows across both players; the two rows between them keep only
// the lane lines.
constexpr int kJudgeRows[] = {265, 268};
constexpr Columns kJudgeColumns = {20, 175};

// Pixels from (left, top) to (right, bottom), both corners included.
struct Corners {
  int left;
  int top;
  int right;
  int bottom;
};

constexpr Corners kFrame = {194, 0, 451, 257};

// Each label fills its box exactly, with `gap` pixels between letters.
struct Label {
  const char* text;
  Corners box;
  int gap;
};
constexpr Label kLabels[] = {
    {"Time", {194, 259, 214, 266}, 1},
    {"BPM", {265, 259, 283, 266}, 2},
    {"Bar", {200, 269, 214, 276}, 1},
    {"FPS", {415, 270, 431, 277}, 1},
};

bool IsJudgeRow(int y) { return y == kJudgeRows[0] || y == kJudgeRows[1]; }

// The lane fill stops across the judge line, from its first green row to its last.
void DrawLanes(IndexedImage& image) {
  for (const Columns& fill : kLaneFills) {
    image.Fill({fill.first, 0, fill.last + 1, kJudgeRows[0]}, kDarkGrey);
    image.Fill({fill.first, kJudgeRows[1] + 1, fill.last + 1, kHeight}, kDarkGrey);
  }
  for (const int x : kLaneLineX) {
    for (int y = 0; y < kHeight; ++y) {
      if (!IsJudgeRow(y)) image.Set(x, y, kGrey);
    }
  }
  for (const int y : kJudgeRows) image.Fill({kJudgeColumns.first, y, kJudgeColumns.last + 1, y + 1}, kGreen);
}

int LabelWidth(const Label& label) {
  int width = 0;
  for (const char* c = label.text; *c != '\0'; ++c) width += FindLabelLetter(*c)->width + (c == label.text ? 0 : label.gap);
  return width;
}

bool DrawLabel(IndexedImage& image, const Label& label) {
  const int boxWidth = label.box.right - label.box.left + 1;
  const int boxHeight = label.box.bottom - label.box.top + 1;
  if (LabelWidth(label) != boxWidth || boxHeight != kMaxGlyphRows) {
    std::fprintf(stderr, "velmora-resgen: label \"%s\" is %d pixels wide, its box %d × %d\n", label.text,
                 LabelWidth(label), boxWidth, boxHeight);
    return false;
  }
  int x = label.box.left;
  for (const char* c = label.text; *c != '\0'; ++c) {
    const Glyph& letter = *FindLabelLetter(*c);
    DrawGlyph(image, letter, x, label.box.top + kMaxGlyphRows - letter.height, kWhite);
    x += letter.width + label.gap;
  }
  return true;
}

}  // namespace

std::optional<IndexedImage> MakeBackground() {
  IndexedImage image(kWidth, kHeight, kPalette);
  DrawLanes(image);
  image.Outline({kFrame.left, kFrame.top, kFrame.right + 1, kFrame.bottom + 1}, kWhite);
  for (const Label& label : kLabels) {
    if (!DrawLabel(image, label)) return std::nullopt;
  }
  return image;
}
