// The start-up sequence, step by step; each failing step shows its box (owned by the window)
// and gives exit code -1.
#include "app/start_up.h"

#include <cstring>
#include <initializer_list>
#include <string>

#include "app/app_globals.h"
#include "app/chart_file.h"
#include "app/chart_random.h"
#include "app/hand_over.h"
#include "app/window/main_window.h"
#include "chart/chart.h"
#include "platform/kernel32/console_control.h"
#include "playback/playback_state.h"
#include "sound/debug_log.h"
#include "sound/sound_device.h"
#include "video/screen.h"

namespace {

constexpr int kIconId = 103;
constexpr WORD kSpriteSheetBitmap = 111;
constexpr WORD kBackgroundBitmap = 112;
constexpr int kSpriteSheetWidth = 64;
constexpr int kSpriteSheetHeight = 48;
constexpr int kImageLayerSize = 256;  // pixels, square

// Each box's first line is the system's own; a second line, where there is one, says what the
// user can do about it.
constexpr char kNoSoundDeviceText[] =
    "DirectSoundInitError\nNo sound device could be opened. SDL_AUDIODRIVER chooses the output "
    "(alsa, pulseaudio, pipewire; dummy plays nothing).";
constexpr char kLongPathReason[] = "\nThe path is 260 bytes or longer; move the chart to a shorter one.";

bool Fail(const char* text, const char* caption) {
  MessageBoxA(g_hWnd, text, caption, MB_OK | MB_ICONEXCLAMATION);
  return false;
}

bool OpenSoundDevice() {
  g_pDSound = new CDSound;
  if (g_pDSound->Init(g_hWnd) != 0) return Fail(kNoSoundDeviceText, "Error!");
  return true;
}

// CDDraw::Init shows its own box when it fails; drawing into a screen that does not exist
// would follow, so start-up ends there.
bool OpenScreen(int x, int y) {
  g_pDDraw = new CDDraw;
  return g_pDDraw->Init(g_hWnd, x, y, kClientWidth, kClientHeight) == 0;
}

void CopyBuiltInBitmap(WORD id, int width, int height, int part) {
  const HBITMAP bitmap = LoadBitmapA(g_hInstance, MAKEINTRESOURCEA(id));
  if (bitmap == nullptr) DebugLog("LoadBitmap Error\n");
  g_pDDraw->CreatePart(part, width, height);
  g_pDDraw->CopyBitmapToPart(bitmap, width, height, part);
  if (bitmap != nullptr) DeleteObject(bitmap);
}

void CreateParts() {
  CopyBuiltInBitmap(kSpriteSheetBitmap, kSpriteSheetWidth, kSpriteSheetHeight, kPartSprites);
  CopyBuiltInBitmap(kBackgroundBitmap, kClientWidth, kClientHeight, kPartBackground);
  for (int part : {kPartBaseLayer, kPartPoorLayer, kPartOverlayLayer}) {
    g_pDDraw->CreatePart(part, kImageLayerSize, kImageLayerSize);
    g_pDDraw->FillPart(part, 0);
  }
}

// A path that does not fit the chart's path buffers would be cut into another file's name. A
// load that a console control event cut short shows no box: the program is ending, as after a
// quit (exit code 0).
bool LoadChart(const char* path, int* pnExitCode) {
  if (std::strlen(path) >= static_cast<std::size_t>(kChartPathBytes)) {
    return Fail((std::string(path) + kLongPathReason).c_str(), "FileLoadError!");
  }
  RememberChartFile(path);
  g_pBMS = new CBMS(g_pDDraw, g_pDSound);
  ChooseRandomValues(path);
  if (g_pBMS->Load(path, 0) == 0) {
    if (!ConsoleCtrlEventWaiting()) return Fail(path, "FileLoadError!");
    *pnExitCode = 0;
    return false;
  }
  KeepRandomValues(path, *g_pBMS);
  if (g_pBMS->Compile() != 0) return Fail(path, "CompileError!");
  return true;
}

void PreparePlayLists() {
  ReleasePlayLists();
  PreparePlayback();
  g_pDSound->Compact();
}

}  // namespace

bool StartPlayer(const char* pszChartPath, int nWindowX, int nWindowY, int* pnExitCode) {
  *pnExitCode = 0;
  if (CreateMainWindow(g_hInstance, kIconId, kProgramTitle, kMainWindowClass, nWindowX, nWindowY) == nullptr) {
    return false;
  }
  SetLoadingTitle(g_hWnd);
  *pnExitCode = -1;
  if (!OpenSoundDevice() || !OpenScreen(nWindowX, nWindowY)) return false;
  CreateParts();
  if (!LoadChart(pszChartPath, pnExitCode)) return false;
  PreparePlayLists();
  SetChartTitle(g_hWnd);
  SeekPlayback(g_nStartMeasure, &g_nSeekOffset);
  *pnExitCode = 0;
  return true;
}
