/*
 * Keeps at most one movie on the base image layer and picks its picture from the chart time since
 * the record that started it, so it holds no clock of its own. Fired records and seeks set the
 * shared state, and ShowMovie reads it once per frame.
 */
#include "playback/movie_playback.h"

#include "chart/channels.h"
#include "playback/image_placement.h"
#include "playback/playback_state.h"
#include "playback/shell_objects.h"
#include "video/screen.h"

CMovie* g_pMovie = nullptr;
int g_nMovieStart = 0;
int g_bMovieRedraw = 0;

namespace {

void Run(CMovie* movie, int startMs) {
  g_pMovie = movie;
  g_nMovieStart = startMs;
  g_bMovieRedraw = 1;
}

CMovie* MovieOf(const PlayRecord& record) {
  return g_pDDraw == nullptr ? nullptr : g_pDDraw->MovieOfImage(static_cast<const CDIB*>(record.pTarget));
}

}  // namespace

void StartMovieFor(const PlayRecord& record) { Run(MovieOf(record), record.nTime); }

void ShowMovie(int nowMs) {
  if (g_pMovie == nullptr) return;
  const long long sinceStart = static_cast<long long>(nowMs) - g_nMovieStart;
  const bool changed = g_pMovie->ShowFrameAt(sinceStart < 0 ? 0 : static_cast<int>(sinceStart));
  // A newly started movie must cover what the layer held before, even when its frame counts as
  // unchanged.
  if (!changed && !g_bMovieRedraw) return;
  g_bMovieRedraw = 0;
  CDIB* frame = g_pMovie->Frame();
  RECT dst, src;
  PlaceWholeImage(frame->GetWidth(), frame->GetHeight(), &dst, &src);
  g_pDDraw->DrawImageRect(frame, &dst, &src, kPartBaseLayer);
}

void StopMovie() { g_pMovie = nullptr; }

void ResumeMovieBefore(int measure) {
  StopMovie();
  // Replays starts and stops in list order, so the last one before the measure wins.
  for (int i = 0; i < g_nBgaCount && g_pBgaList[i].nMeasure < measure; ++i) {
    const PlayRecord& record = g_pBgaList[i];
    if (record.nChannel == kPartBaseLayer) StartMovieFor(record);
    if (record.nChannel == kBgaDefChannel + kPartBaseLayer) StopMovie();
  }
}
