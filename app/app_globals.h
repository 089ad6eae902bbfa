// The long-lived objects of the program. The shell creates and deletes them; the other
// subsystems only use them while they exist.
#pragma once

class CBMS;
class CDDraw;
class CDSound;

extern CBMS* g_pBMS;        // the chart being played; null before the first chart loads
extern CDDraw* g_pDDraw;    // the screen
extern CDSound* g_pDSound;  // the sound device
