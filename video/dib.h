// CDIB: one BMP file held in memory.
// (Loading arrives with the video subsystem; this is the shape the chart uses.)
#pragma once

class CDIB {
 public:
  CDIB() = default;
};
