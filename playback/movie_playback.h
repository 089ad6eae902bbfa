// The movie on the base image layer: a channel 04 event whose image is a movie's starts it, and
// each frame shows its picture at the chart time since that event, so that a pause, a seek, the
// virtual clock and an offline render all follow the chart's clock. The next channel 04 event
// replaces it; the end of the chart ends it. On the window's thread, as the frame update.
#pragma once

#include "chart/play_record.h"
#include "video/movie.h"

extern CMovie* g_pMovie;      // the movie running on the base layer, or null; owned by CDDraw
extern int g_nMovieStart;     // chart time of its event, ms
extern int g_bMovieRedraw;    // non-zero: draw its picture at the next frame even if unchanged

// A channel 04 record fired: its image's movie, if any, runs from the record's time (a still
// image ends the one running). A cut drawn into the base layer ends it with StopMovie.
void StartMovieFor(const PlayRecord& record);
// Draws the running movie's picture at chart time nowMs into the base layer when it changed.
void ShowMovie(int nowMs);
void StopMovie();
// After a seek to `measure`: the movie of the last channel 04 record before it runs on from
// that record's time, as if played through.
void ResumeMovieBefore(int measure);
