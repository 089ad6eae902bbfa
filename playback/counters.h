// The Time, Bar and BPM counters under the image area.
#pragma once

// Minutes and seconds of chart time t (ms) as M:SS, the tens of minutes only from 10 on.
void DrawTimeCounter(int t);

// Current measure / number of bar records, the current measure right-aligned to the total.
void DrawBarCounter(int current, int total);

// The tempo with two decimals, at most six characters.
void DrawBpmCounter(double bpm);
