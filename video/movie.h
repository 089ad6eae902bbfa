// CMovie: a movie file named by a chart's #BMPxx line, shown in its image slot. Its CDIB holds
// the picture shown last, scaled to fit the 256 × 256 image layer, as a 24-bit image that the
// image rules then place as they place any picture. ShowFrameAt puts the picture of a time
// since the movie's start into it. A movie's sound is not played.
#pragma once

#include <cstdint>

#include "platform/mfreadwrite/movie_reader.h"
#include "video/dib.h"

constexpr int kMovieBoxPixels = 256;  // the side of the image layers the pictures fit into

// Whether a chart's file name names a movie, by its extension in any letter case.
bool IsMovieFileName(const char* name);

// What an open movie holds, estimated from its pictures' sizes: its own pictures at the fitted
// size (the one in its CDIB, the reader's shown one, those ahead, one being decoded and one to
// use again) and its decoder's, which keeps up to 16 reference pictures and two in flight at
// the movie's own size in 4:2:0 (1.5 bytes a pixel), plus about 1 MiB of contexts, buffers and
// thread: 3.4 MiB for a 256 × 192 movie, where a slot measures 3.0 MiB.
std::uint64_t MovieHeldBytes(const MovieFormat& format);

class CMovie {
 public:
  CMovie();
  ~CMovie();
  CMovie(const CMovie&) = delete;
  CMovie& operator=(const CMovie&) = delete;

  // 0 when the movie opened and its first picture is in Frame(); 1 when not (nLoadError says
  // why). path is a name from a chart: it goes through the file name resolver. `admit` is asked
  // for MovieHeldBytes once the reader has opened the movie (its first picture decoded, its
  // thread started), before the slot's picture is made; false closes it (kDibOverBudget).
  int Open(const char* path, const DibByteGate& admit = nullptr);
  // Puts the picture shown `timeMs` after the start into Frame(); true when it changed.
  bool ShowFrameAt(int timeMs);
  CDIB* Frame() { return &frame_; }
  DibLoadError nLoadError;

 private:
  HMOVIEREADER hReader;
  std::int64_t nShownId;  // the identity of the picture in frame_, -1 for none
  CDIB frame_;
};
