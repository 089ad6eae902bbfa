// CDDraw: the screen. A windowed DirectDraw set-up in which every frame is composed in an
// off-screen back surface of the window's client size and copied in one blit to the window's
// place on the primary surface (Present, which also paces the frames). It also holds the part
// surfaces that frames are assembled from and the image slots of the chart's BMP files, one
// per object id.
//
// Owns every interface and surface in its fields and every CDIB in pImage (images of one file
// share its bytes, which decodedImages keeps for the next load). No operation uses
// a device or surface that was not created, so the object stays usable after Init failed.
// Pixels are the surfaces' raw 32-bit values; 0 is black and the part surfaces' colour key.
// Sections: screen.cpp (set-up, window, Present), part_surfaces.cpp, image_slots.cpp,
// drawing.cpp (copies and stretched images).
#pragma once

#include "common/object_id.h"
#include "platform/ddraw/ddraw.h"
#include "platform/gdi32/gdi32.h"
#include "platform/windows_types.h"
#include "video/decoded_image_cache.h"
#include "video/dib.h"
#include "video/movie.h"

constexpr int kPartCount = 8;
// The part surfaces in use; 2, 3 and 5 are never created. Image channels 4, 6 and 7 draw into
// the part of the same number.
constexpr int kPartSprites = 0;       // 64 × 48 sprite sheet (video/sprites.h)
constexpr int kPartBackground = 1;    // 452 × 280
constexpr int kPartBaseLayer = 4;     // 256 × 256
constexpr int kPartPoorLayer = 6;     // 256 × 256, never shown
constexpr int kPartOverlayLayer = 7;  // 256 × 256, shown with black transparent

class CDDraw {
 public:
  CDDraw();
  ~CDDraw();
  CDDraw(const CDDraw&) = delete;
  CDDraw& operator=(const CDDraw&) = delete;

  // ---- Screen (screen.cpp) ----
  // 0, or 1 after an "ERROR!" box owned by hWnd; what was created stays for the destructor.
  // x and y both -1 keep the window where it is.
  int Init(HWND hWnd, int x, int y, int width, int height);
  // Gives the window a client area of width × height at (x, y) (-1, -1: where it is), topmost
  // and shown. The window system's success value.
  static int SizeWindow(HWND hWnd, int x, int y, int width, int height);
  // Paces the frame, then copies the back surface to the window's visible part of the screen.
  // 0 when copied, 1 when nothing was (the client area lies wholly off-screen).
  int Present();
  // How long Present would sleep if called now (0 where it would present at once or wait
  // busily), so that a caller can spend that time waiting for messages instead.
  DWORD SleepBeforePresent() const;

  // ---- Part surfaces (part_surfaces.cpp) ----
  // 0, or 1 after a "CreatePartsError" box (1 and no box for a part number outside 0 to 7).
  // A part that existed is replaced.
  int CreatePart(int part, int width, int height);
  // 1 when the part does not exist, else the fill's DirectDraw result.
  int FillPart(int part, DWORD colour);
  // Copies width × height pixels of the bitmap to the part's top-left, converting colours.
  // 1 when the part does not exist or cannot be drawn into, else 0.
  int CopyBitmapToPart(HBITMAP bitmap, int width, int height, int part);

  // ---- Image slots (image_slots.cpp) ----
  // Replaces the slot's image with the image file at path (a name from a chart), or, for a
  // movie's name, with a movie whose picture shown last is the slot's image. 0 when loaded, 1
  // when not: the slot is then empty, and the log has a line saying why.
  int LoadBmp(const char* path, int slot);
  // Puts `image`, which CDIB::LoadFile of path has run on, into the slot in place of what the
  // slot held; when it did not load, logs why and frees it, leaving the slot empty. Takes
  // `image` (null: memory ran out). 0 when placed, else 1.
  int PlaceImage(const char* path, int slot, CDIB* image);
  // The same for a movie that CMovie::Open of path has run on.
  int PlaceMovie(const char* path, int slot, CMovie* movie);
  int FreeImage(int slot);  // 0
  // The image in the slot; null when the slot is empty or no slot.
  CDIB* ImageInSlot(int slot) const;
  // The movie whose picture `image` is; null for any other image.
  CMovie* MovieOfImage(const CDIB* image) const;

  // ---- Drawing into the back surface and the image layers (drawing.cpp) ----
  // Copies rectangle src of the part (null: all of it) with its top-left at (x, y); no clipping.
  // The DirectDraw result.
  HRESULT Blt(int x, int y, const RECT* src, int part);
  // The same, leaving out the part's black (colour key) pixels.
  HRESULT BltKeyed(int x, int y, const RECT* src, int part);
  // Clears the part to black, then stretches rectangle src of the image (numbered as
  // StretchDIBits numbers it: rows from the bottom for bottom-up files) onto rectangle dst.
  // image may be null: the part stays black. 1 when the part does not exist or cannot be
  // drawn into, else 0 (whether the stretch drew is not reported).
  int DrawImageRect(CDIB* image, const RECT* dst, const RECT* src, int part);
  // DrawImageRect with the image in the slot (an empty slot: none).
  int DrawImageSlotRect(int slot, const RECT* dst, const RECT* src, int part);

  IDirectDraw7* pDD;
  IDirectDrawSurface7* pPart[kPartCount];
  IDirectDrawSurface7* pFront;  // the primary surface: the whole screen
  IDirectDrawSurface7* pBack;   // where each frame is composed
  int nScreenWidth;             // pixels, read back from pFront
  int nScreenHeight;
  int nBackWidth;               // pixels, read back from pBack
  int nBackHeight;
  int nWidth;                   // wanted client and back-surface size, pixels
  int nHeight;
  HWND hWnd;
  DWORD nLastTick;              // timer reading (ms) that the previous Present kept
  DWORD nNowTick;               // timer reading of the current Present
  CDIB* pImage[kObjectIdCount];  // image slots; each null or owning one CDIB, or a movie's
  CMovie* pMovie[kObjectIdCount];  // movie slots, owned; pImage of the slot is the movie's picture
  DecodedImageCache decodedImages;  // the bytes of the images last loaded for a chart; kept over reloads

 private:
  int ShowError(const char* message) const;
  HRESULT CreateOffscreenSurface(int width, int height, IDirectDrawSurface7** surface) const;
  IDirectDrawSurface7* Part(int part) const;  // null when absent or out of range
  RECT VisibleClientRect() const;
  RECT BackSourceRect(const RECT& visible) const;
  void PaceFrame();
  HRESULT CopyPart(int x, int y, const RECT* src, int part, DWORD flags);
};
