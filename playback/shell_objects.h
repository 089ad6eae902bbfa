// The three long-lived objects that the shell (app/) creates at start-up and deletes at the end,
// and that playback draws and plays through while they exist. Declared here, below the shell, so
// that playback reads them without including the shell's own globals (app/app_globals.h).
#pragma once

class CBMS;
class CDDraw;
class CDSound;

extern CBMS* g_pBMS;        // the chart being played; null before the first chart loads
extern CDDraw* g_pDDraw;    // the screen
extern CDSound* g_pDSound;  // the sound device
