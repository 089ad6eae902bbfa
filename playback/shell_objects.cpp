/*
 * Storage for the three shared pointers, null until the shell assigns them.
 */
#include "playback/shell_objects.h"

CBMS* g_pBMS = nullptr;
CDDraw* g_pDDraw = nullptr;
CDSound* g_pDSound = nullptr;
