// PlayRecord: one entry of a play list, the form in which playback receives a compiled chart.
// A play list is an array of these in time order with an int count; the chart's builders
// allocate it and CBMS::FreePlayList frees it. A record owns nothing: pTarget points into the
// chart or into the sound and image slots of the devices, which must outlive the list.
#pragma once

#include <cstdint>

struct PlayRecord {
  int32_t nMeasure;
  double dPos;       // position inside the measure, 0 <= dPos < 1
  int32_t nChannel;  // channel code; 0 in the bar list
  int32_t nTime;     // milliseconds on the chart's time axis (measure 0 starts at 1000), rounded
  int32_t bDone;     // 0 when built; playback sets 1 once it has handled the record
  void* pTarget;     // CDSBuffer, CDIB or BgaDef; null in the BPM and bar lists
  double dValue;     // BPM list: the BPM from here on; bar list: the measure's length; else 0.0
};
