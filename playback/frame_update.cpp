// UpdatePlayback as a sequence of steps: clock, background, anchor, the five list walks
// (bars, tempo, background sounds, keys, images), image area, counters, end of chart.
//
// Positions come from the anchor record (the last bar passed or tempo change applied): it
// stands at the judge line minus (its time - nowMs) at the current scroll rate, and every other
// record lies above it by musical distance, 64 x g_fScrollScale pixels per 4/4 measure. Each
// walk begins at its list's cursor and stops at the first record above the top edge.
#include "playback/frame_update.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "chart/channels.h"
#include "chart/chart.h"
#include "platform/winmm/winmm.h"
#include "playback/counters.h"
#include "playback/image_placement.h"
#include "playback/movie_playback.h"
#include "playback/playback_state.h"
#include "playback/playfield_layout.h"
#include "playback/shell_objects.h"
#include "playback/sprite_drawing.h"
#include "sound/sound_buffer.h"
#include "sound/sound_device.h"
#include "video/dib.h"
#include "video/glyph_text.h"
#include "video/screen.h"

using namespace playfield;

namespace {

// A y far above any screen. Pixel distances and y values are kept between it and its negation,
// so that absurd measure lengths or scroll speeds cannot overflow; such records are off-screen
// either way.
constexpr int kFarAbove = INT_MIN / 4;

int TruncPixels(double pixels) {
  if (!(pixels > kFarAbove)) return kFarAbove;
  if (pixels > -static_cast<double>(kFarAbove)) return -kFarAbove;
  return static_cast<int>(pixels);
}

int SaturatedY(long long y) { return static_cast<int>(std::clamp<long long>(y, kFarAbove, -kFarAbove)); }

bool SpriteRowVisible(int y) { return y >= kSpriteTopMinY && y < kSpriteTopEndY; }

int ChartTime() {
  if (!g_bPaused) g_nSampleTick = timeGetTime();
  return static_cast<int>(static_cast<std::uint32_t>(g_nSeekOffset) - g_nStartTick + g_nSampleTick);
}

// y of any record: its measure's bar y minus its distance into the measure.
int RecordY(const PlayRecord& record, double pixelsPerMeasure) {
  if (record.nMeasure < 0 || record.nMeasure >= g_nBarCount) return kFarAbove;
  const PlayRecord& bar = g_pBarList[record.nMeasure];
  return SaturatedY(static_cast<long long>(bar.nChannel) - TruncPixels(pixelsPerMeasure * bar.dValue * record.dPos));
}

// How far ahead of the clock the anchor's time is. A stop's time runs on from its end, and until
// then the stop stands at the judge line.
int AnchorAheadMs(const PlayRecord& anchor, int nowMs) {
  if (!AnchorIsStop()) return static_cast<int>(static_cast<long long>(anchor.nTime) - nowMs);
  const long long end = static_cast<long long>(anchor.nTime) + static_cast<long long>(anchor.dValue);
  return static_cast<int>(std::clamp<long long>(end - nowMs, INT_MIN, 0));
}

// The anchor's y from the clock, and from it the y of its measure's bar.
void PlaceAnchor(int nowMs, double pixelsPerMeasure) {
  PlayRecord& anchor = *g_pAnchor;
  const int ahead = AnchorAheadMs(anchor, nowMs);
  const int anchorY = SaturatedY(kJudgeY - static_cast<long long>(TruncPixels(ahead * g_dScrollRate * 0.001)));
  g_nBarCursor = anchor.nMeasure;
  PlayRecord& bar = g_pBarList[anchor.nMeasure];
  bar.nChannel = SaturatedY(static_cast<long long>(TruncPixels(pixelsPerMeasure * bar.dValue * anchor.dPos)) + anchorY);
}

void DrawBar(int measure, int y) {
  if (SpriteRowVisible(y)) {
    DrawSpriteKeyed(kSpriteBarLine, kBarLineX1P, y);
    if (g_nPlayers > 1) DrawSpriteKeyed(kSpriteBarLine, kBarLineX2P, y);
  }
  const int numberY = y - kBarNumberRise;
  if (numberY < kSpriteTopMinY || numberY >= kBarNumberEndY) return;
  char text[16];
  std::snprintf(text, sizeof text, "%3d", measure);
  DrawGlyphText(*g_pDDraw, text, kBarNumberCells, kBarNumberX, numberY, GlyphCopy::kKeyed);
}

// Bars from the anchor's measure up. Bars above the top edge are still laid out (not drawn),
// so a later frame never positions a record from a bar y left over from an older frame.
void WalkBars(int nowMs, double pixelsPerMeasure) {
  const int first = g_nBarCursor;
  int y = g_pBarList[first].nChannel;
  bool aboveTop = false;
  for (int i = first; i < g_nBarCount; ++i) {
    PlayRecord& bar = g_pBarList[i];
    bar.nChannel = y;
    aboveTop = aboveTop || y < 0;
    if (!aboveTop && !bar.bDone) {
      DrawBar(i, y);
      if (nowMs > bar.nTime) {
        bar.bDone = 1;
        g_nBarCursor = i;
        TakeAnchor(bar);
      }
    }
    y = SaturatedY(static_cast<long long>(y) - TruncPixels(pixelsPerMeasure * bar.dValue));
  }
}

// Walks a list from its cursor up to the first record above the top edge; `visit` draws and
// fires one record at its y.
template <typename Visit>
void WalkList(PlayRecord* list, int count, int cursor, double pixelsPerMeasure, Visit visit) {
  for (int i = cursor; i < count; ++i) {
    const int y = RecordY(list[i], pixelsPerMeasure);
    if (y < 0) return;
    visit(list[i], i, y);
  }
}

void WalkTempoChanges(int nowMs, double pixelsPerMeasure) {
  WalkList(g_pBpmList, g_nBpmCount, g_nBpmCursor, pixelsPerMeasure, [nowMs](PlayRecord& change, int i, int y) {
    if (change.bDone) return;
    if (SpriteRowVisible(y)) DrawSprite(kSpriteYellowNote, kBpmMarkerX, y);
    if (nowMs >= change.nTime) {
      g_dBpm = change.dValue;
      TakeAnchor(change);
      UpdateScrollRate();
      change.bDone = 1;
      g_nBpmCursor = i;
    }
  });
}

// Stops show nothing; one reached holds the picture from the next frame on.
void WalkStops(int nowMs) {
  for (int i = g_nStopCursor; i < g_nStopCount && nowMs >= g_pStopList[i].nTime; ++i) {
    PlayRecord& stop = g_pStopList[i];
    if (stop.bDone) continue;
    stop.bDone = 1;
    g_pAnchor = &stop;
    g_nStopCursor = i;
  }
}

void WalkBackgroundSounds(int nowMs, double pixelsPerMeasure) {
  WalkList(g_pBgmList, g_nBgmCount, g_nBgmCursor, pixelsPerMeasure, [nowMs](PlayRecord& note, int i, int y) {
    if (note.bDone) return;
    if (SpriteRowVisible(y)) DrawSprite(kSpriteWhiteNote, kBgmMarkerX, y);
    if (nowMs >= note.nTime) {
      note.bDone = 1;
      g_nBgmCursor = i;
    }
  });
}

// Lane k of a played key channel, or -1 for the channels that are neither drawn nor played.
int KeyLane(int channel, bool* secondPlayer) {
  *secondPlayer = channel >= kSecondPlayerKeyChannel;
  const int base = *secondPlayer ? kSecondPlayerKeyChannel : kFirstPlayerKeyChannel;
  const int lane = channel - base;
  return lane >= 0 && lane < kLaneCount ? lane : -1;
}

// ----- sounds -----

// A frame hands the device the sounds of the records up to kSoundLeadMs ahead of its clock, each
// at the timer reading its record's time falls on, and the device places each on that
// reading's sample: a frame interval (16 ms) and as much again for a frame that comes late, so
// that no sound reaches the device after its time. What the records do at their time (fire,
// draw, count) stays with the walks; offline, where the device takes a timed call only once
// its time has come, the lead is nil and each sound goes with the frame that fires it.
constexpr int kSoundLeadMs = 30;

std::uint32_t TickOfChartTime(int chartMs) {
  return g_nStartTick + (static_cast<std::uint32_t>(chartMs) - static_cast<std::uint32_t>(g_nSeekOffset));
}

// The chart time up to which this frame hands sounds over: none past the start of the last
// measure, where the chart ends before their records would fire; no lead while the clock
// stands or the sounds are held.
int HandOverHorizon(int nowMs) {
  if (g_bPaused != 0 || g_bPlaying != 1 || g_pDSound == nullptr || !DSoundTakesTimedCallsAhead(g_pDSound->pDS)) {
    return nowMs;
  }
  const int last = g_pBMS->nMeasures - 1;
  const double endMs = last < 0 ? nowMs : std::trunc(g_pBMS->pMeasures[last].dStart);
  return static_cast<int>(std::max<double>(nowMs, std::min<double>(static_cast<double>(nowMs) + kSoundLeadMs, endMs)));
}

// A sound whose record is still to fire and lies past what earlier frames handed over.
void HandOver(const PlayRecord& record) {
  if (record.bDone || record.nTime <= g_nSoundsHandedTime || record.pTarget == nullptr) return;
  static_cast<CDSBuffer*>(record.pTarget)->PlayAt(TickOfChartTime(record.nTime));
}

// Lists in time order, from the cursor, the background sounds before the keys and the long
// notes' heads, as the walks fire them.
void HandOverSounds(int nowMs) {
  const int horizon = HandOverHorizon(nowMs);
  if (horizon <= g_nSoundsHandedTime) return;
  for (int i = g_nBgmCursor; i < g_nBgmCount && g_pBgmList[i].nTime <= horizon; ++i) HandOver(g_pBgmList[i]);
  for (int i = g_nKeyCursor; i < g_nKeyCount && g_pKeyList[i].nTime <= horizon; ++i) {
    bool secondPlayer = false;
    if (KeyLane(g_pKeyList[i].nChannel, &secondPlayer) >= 0) HandOver(g_pKeyList[i]);
  }
  for (int i = g_nLongCursor; i + 1 < g_nLongCount && g_pLongList[i].nTime <= horizon; i += 2) {
    bool secondPlayer = false;
    if (KeyLane(g_pLongList[i + 1].nChannel - kLongNoteChannelOffset, &secondPlayer) >= 0) HandOver(g_pLongList[i]);
  }
  g_nSoundsHandedTime = horizon;
}

void WalkKeys(int nowMs, double pixelsPerMeasure) {
  WalkList(g_pKeyList, g_nKeyCount, g_nKeyCursor, pixelsPerMeasure, [nowMs](PlayRecord& note, int i, int y) {
    bool secondPlayer = false;
    const int lane = KeyLane(note.nChannel, &secondPlayer);
    if (note.bDone || lane < 0) return;
    if (SpriteRowVisible(y)) {
      const Lane& l = kLanes[lane];
      DrawSprite(l.nSprite, secondPlayer ? l.nX2P : l.nX1P, y);
    }
    if (nowMs >= note.nTime) {
      note.bDone = 1;
      g_nKeyCursor = i;
    }
  });
}

// ----- long notes -----

int HoldSprite(int noteSprite) {
  switch (noteSprite) {
    case kSpriteBlueNote: return kSpriteBlueHold;
    case kSpriteRedNote: return kSpriteRedHold;
    default: return kSpriteWhiteHold;
  }
}

// The body from the tail's y down to `bottom`, in copies of the lane's body sprite, the last one
// cut short; only rows where sprites are drawn.
void DrawHoldBody(int sprite, int x, int top, int bottom) {
  const RECT& cell = kSpriteRects[sprite];
  const int rows = cell.bottom - cell.top;
  for (int y = std::max(top, kSpriteTopMinY); y < std::min(bottom, kSpriteTopEndY); y += rows) {
    RECT part = cell;
    part.bottom = cell.top + std::min(rows, std::min(bottom, kSpriteTopEndY) - y);
    g_pDDraw->Blt(x, y, &part, kPartSprites);
  }
}

// One long note: its body from the tail down to the head, or over the judge line's rows once
// the head has come (where the head's note would stand); the tail's note; a head of its own
// (channels 5x/6x), drawn here, while an #LNOBJ head is a key record's. Draws before it fires,
// as every walk does; the head's sound is handed over with the others (HandOverSounds).
void ShowLongNote(PlayRecord& head, PlayRecord& tail, int nowMs, double pixelsPerMeasure) {
  bool secondPlayer = false;
  const int lane = KeyLane(tail.nChannel - kLongNoteChannelOffset, &secondPlayer);
  if (lane < 0) return;
  const Lane& l = kLanes[lane];
  const int x = secondPlayer ? l.nX2P : l.nX1P;
  const bool ownHead = IsLongNoteChannel(head.nChannel);
  const int tailY = RecordY(tail, pixelsPerMeasure);
  const int headY = head.bDone ? kJudgeY : RecordY(head, pixelsPerMeasure);
  DrawHoldBody(HoldSprite(l.nSprite), x, tailY, head.bDone ? kJudgeY + kNoteRows : headY);
  if (SpriteRowVisible(tailY)) DrawSprite(l.nSprite, x, tailY);
  if (ownHead && !head.bDone && SpriteRowVisible(headY)) DrawSprite(l.nSprite, x, headY);
  if (!head.bDone && nowMs >= head.nTime) head.bDone = 1;
  if (nowMs >= tail.nTime) tail.bDone = 1;
}

// From the cursor's long note while heads are on screen; the cursor moves past the notes over.
void WalkLongNotes(int nowMs, double pixelsPerMeasure) {
  for (int i = g_nLongCursor; i + 1 < g_nLongCount; i += 2) {
    PlayRecord& head = g_pLongList[i];
    PlayRecord& tail = g_pLongList[i + 1];
    if (tail.bDone) continue;
    if (!head.bDone && RecordY(head, pixelsPerMeasure) < 0) break;
    ShowLongNote(head, tail, nowMs, pixelsPerMeasure);
  }
  while (g_nLongCursor + 1 < g_nLongCount && g_pLongList[g_nLongCursor + 1].bDone) g_nLongCursor += 2;
}

// An image channel (04, 06, 07) is the number of the layer it draws into.
bool IsImageLayer(int part) { return part == kPartBaseLayer || part == kPartPoorLayer || part == kPartOverlayLayer; }

// Draws the record's image into its layer; false for channels that show nothing.
bool ShowImage(const PlayRecord& record) {
  RECT dst, src;
  if (IsImageLayer(record.nChannel)) {
    if (record.nChannel == kPartBaseLayer) StartMovieFor(record);
    CDIB* image = static_cast<CDIB*>(record.pTarget);
    PlaceWholeImage(image ? image->GetWidth() : 0, image ? image->GetHeight() : 0, &dst, &src);
    g_pDDraw->DrawImageRect(image, &dst, &src, record.nChannel);
    return true;
  }
  const int part = record.nChannel - kBgaDefChannel;
  if (!IsImageLayer(part) || record.pTarget == nullptr) return false;
  if (part == kPartBaseLayer) StopMovie();
  const BgaDef& def = *static_cast<const BgaDef*>(record.pTarget);
  const CDIB* image = g_pDDraw->ImageInSlot(def.nBmp);
  PlaceImageCut(def, image ? image->GetHeight() : 0, &dst, &src);
  g_pDDraw->DrawImageSlotRect(def.nBmp, &dst, &src, part);
  return true;
}

void WalkImages(int nowMs, double pixelsPerMeasure) {
  WalkList(g_pBgaList, g_nBgaCount, g_nBgaCursor, pixelsPerMeasure, [nowMs](PlayRecord& change, int i, int y) {
    if (change.bDone) return;
    if (SpriteRowVisible(y)) DrawSprite(kSpriteRedNote, kBgaMarkerX, y);
    if (nowMs >= change.nTime && ShowImage(change)) {
      change.bDone = 1;
      g_nBgaCursor = i;
    }
  });
}

void DrawImageArea() {
  g_pDDraw->Blt(kImageAreaX, kImageAreaY, nullptr, kPartBaseLayer);
  g_pDDraw->BltKeyed(kImageAreaX, kImageAreaY, nullptr, kPartOverlayLayer);
}

// Past the start of the last (empty) measure the chart is over: back to the start measure,
// frozen, with empty image layers. Sounds still playing run on.
void CheckEndOfChart(int nowMs) {
  const int last = g_pBMS->nMeasures - 1;
  // Compared as doubles: the start of a measure after an endless one is beyond any integer.
  if (last < 0 || !(nowMs > std::trunc(g_pBMS->pMeasures[last].dStart))) return;
  g_bPaused = 1;
  g_nStartTick = g_nSampleTick;
  SeekPlayback(g_nStartMeasure, &g_nSeekOffset);
  StopMovie();
  g_pDDraw->FillPart(kPartBaseLayer, 0);
  g_pDDraw->FillPart(kPartPoorLayer, 0);
  g_pDDraw->FillPart(kPartOverlayLayer, 0);
}

}  // namespace

void UpdatePlayback() {
  const int nowMs = ChartTime();
  g_pDDraw->Blt(0, 0, nullptr, kPartBackground);
  const double pixelsPerMeasure = g_fScrollScale * 64.0;
  g_dScrollRate = (pixelsPerMeasure * 1000) / (240000 / g_dBpm);
  PlaceAnchor(nowMs, pixelsPerMeasure);
  HandOverSounds(nowMs);
  WalkBars(nowMs, pixelsPerMeasure);
  WalkTempoChanges(nowMs, pixelsPerMeasure);
  WalkStops(nowMs);
  WalkBackgroundSounds(nowMs, pixelsPerMeasure);
  WalkKeys(nowMs, pixelsPerMeasure);
  WalkLongNotes(nowMs, pixelsPerMeasure);
  WalkImages(nowMs, pixelsPerMeasure);
  ShowMovie(nowMs);
  DrawImageArea();
  DrawTimeCounter(nowMs);
  DrawBarCounter(g_nBarCursor, g_nBarCount);
  DrawBpmCounter(g_dBpm);
  CheckEndOfChart(nowMs);
}

void HandOverSoundsNow() {
  const std::uint32_t tick = g_bPaused != 0 ? g_nSampleTick : timeGetTime();
  HandOverSounds(static_cast<int>(static_cast<std::uint32_t>(g_nSeekOffset) - g_nStartTick + tick));
}

void TakeBackSoundsAfter(std::uint32_t nTick) {
  const int chartMs = static_cast<int>(static_cast<std::uint32_t>(g_nSeekOffset) + (nTick - g_nStartTick));
  g_nSoundsHandedTime = std::min(g_nSoundsHandedTime, chartMs);
}
