// The playback state: process-wide variables that tie the chart's play lists to the clock,
// and the operations that put them into a known condition. All of it lives on the window's
// thread; the frame update (frame_update.h) advances it.
//
// Chart time, in milliseconds (measure 0 starts at 1000):
//   t = g_nSeekOffset + (g_nSampleTick - g_nStartTick)
// with timer readings as unsigned 32-bit milliseconds, differences taken modulo 2^32.
#pragma once

#include <cstdint>

#include "chart/play_record.h"

// Tempo and scroll. One 4/4 measure is 64 x g_fScrollScale pixels tall.
extern double g_dBpm;          // tempo in force, beats per minute
extern float g_fScrollScale;   // scroll speed multiplier (command line, speed message)
extern double g_dScrollRate;   // scroll speed, pixels per second
extern int g_nPlayers;         // the chart's player count; above 1 shows the second player's bars
extern int g_nStartMeasure;    // where start, restart and the end of the chart seek to; -1: time 0

// The five play lists, owned here once built: array, record count, cursor (index at which the
// next frame's walk begins). g_nBarCursor is also the measure the Bar counter shows.
extern PlayRecord* g_pBgmList;
extern int g_nBgmCount;
extern int g_nBgmCursor;
extern PlayRecord* g_pBgaList;
extern int g_nBgaCount;
extern int g_nBgaCursor;
extern PlayRecord* g_pBpmList;
extern int g_nBpmCount;
extern int g_nBpmCursor;
extern PlayRecord* g_pKeyList;
extern int g_nKeyCount;
extern int g_nKeyCursor;
extern PlayRecord* g_pBarList;  // bar records keep their screen y in nChannel
extern int g_nBarCount;
extern int g_nBarCursor;
// Stops (channel 9, the value the length in ms): a stop reached becomes the anchor, which then
// holds the picture still at the judge line until the stop's end.
extern PlayRecord* g_pStopList;
extern int g_nStopCount;
extern int g_nStopCursor;
// Long notes: two records each, head then tail (CBMS::GetLongNotePlayList). The cursor is the
// head of the first long note whose tail is still to come.
extern PlayRecord* g_pLongList;
extern int g_nLongCount;
extern int g_nLongCursor;

// The record (a bar, or the tempo change or stop applied last) whose time and position tie the
// scrolling picture to the clock.
extern PlayRecord* g_pAnchor;

// Whether the anchor is a stop; a bar or tempo change at or before a stop's position never
// takes the anchor from it, as the stop comes after them.
bool AnchorIsStop();
// Makes `record` (a bar or tempo change just reached) the anchor, unless a stop holds it.
void TakeAnchor(PlayRecord& record);

// The clock.
extern std::uint32_t g_nStartTick;   // timer reading at which chart time was g_nSeekOffset
extern std::uint32_t g_nSampleTick;  // timer reading of the latest frame taken while not paused
extern int g_nSeekOffset;            // chart time at g_nStartTick, ms
extern int g_bPaused;                // non-zero: the clock is frozen
extern int g_bPlaying;               // 1 while playing with sounds live
extern std::uint32_t g_nPauseTick;   // timer reading at which the pending pause began; 0: none
// Chart time up to which the sounds of records still to fire have been handed to the sound
// device (frame_update.h); the seek sets it to its offset.
extern int g_nSoundsHandedTime;

// g_dScrollRate from g_dBpm and g_fScrollScale.
void UpdateScrollRate();

// Takes the play lists, player count and initial tempo from g_pBMS, freshly compiled.
// SeekPlayback must follow before the first frame.
void PreparePlayback();

// Gives back the BGM, BGA, BPM, key, stop and long-note lists; the bar list stays until the
// next prepare.
void ReleasePlayLists();

// Gives back the bar list too, and the anchor that points into it: for the end of the program,
// when no prepare follows.
void ReleaseBarList();

// Positions everything at the start of nMeasure (-1, or any negative: chart time 0) without
// sounding or showing anything, and writes the chart time to start from into *pnOffset.
// Returns 0, or 1 when the measure is not in the bar list (nothing changed then).
int SeekPlayback(int nMeasure, int* pnOffset);
