// Change notifications on a folder: a file written and closed, made, renamed over another or
// deleted signals the handle until it is reset; nothing else does; names the resolver finds.
#include <stdio.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/kernel32/change_notification.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(ChangeNotification, SignalsSavesInTheFolderUntilReset) {
  TempDir dir;
  // Both files exist before the watch begins, so making them cannot signal it, and the later
  // writes only replace their contents.
  const std::string song = dir.Write("Charts/song.bme", "draft").string();
  dir.Write("Other/elsewhere.bme", "x");
  // The backslash and the small c make the call find Charts by Windows naming rules.
  std::string windowsName = dir.path().string() + "\\charts";
  const HANDLE change =
      FindFirstChangeNotificationA(windowsName.c_str(), FALSE, FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE);
  ASSERT_NE(change, INVALID_HANDLE_VALUE);
  EXPECT_EQ(WaitForSingleObject(change, 0), WAIT_TIMEOUT) << "nothing changed yet";

  // The steps share one handle and one folder, so their order counts: each must leave the handle
  // reset for the next, and the deletion comes last because it removes the song.
  const struct {
    const char* name;
    std::function<void()> act;
    DWORD expected;
  } steps[] = {
      {"a read", [&] { std::ifstream(song).get(); }, WAIT_TIMEOUT},
      {"a file in another folder", [&] { dir.Write("Other/elsewhere.bme", "y"); }, WAIT_TIMEOUT},
      {"written in place", [&] { dir.Write("Charts/song.bme", "saved"); }, WAIT_OBJECT_0},
      {"renamed over", [&] { rename(dir.Write("Charts/song.tmp", "renamed").c_str(), song.c_str()); }, WAIT_OBJECT_0},
      {"deleted", [&] { std::filesystem::remove(song); }, WAIT_OBJECT_0},
  };
  for (const auto& step : steps) {
    step.act();
    // A signal ends this wait early. Where none is expected the full 200 ms pass, which gives a
    // stray event time to show up.
    EXPECT_EQ(WaitForSingleObject(change, 200), step.expected) << step.name;
    EXPECT_EQ(WaitForSingleObject(change, 0), step.expected) << step.name << ": stays signalled until reset";
    EXPECT_TRUE(FindNextChangeNotification(change));
    // A step can cause more than one event, as writing song.tmp and then renaming it does; after
    // the reset none of them may signal again.
    EXPECT_EQ(WaitForSingleObject(change, 0), WAIT_TIMEOUT) << step.name << ": reset";
  }
  EXPECT_TRUE(FindCloseChangeNotification(change));
}

TEST(ChangeNotification, RefusesWhatItCannotWatch) {
  TempDir dir;
  const std::string file = dir.Write("song.bme", "x").string();
  const std::string folder = dir.path().string();
  // Each of these four calls has one argument that must be refused: the path twice, then the
  // subfolder flag, then the filter.
  EXPECT_EQ(FindFirstChangeNotificationA((folder + "/missing").c_str(), FALSE, FILE_NOTIFY_CHANGE_LAST_WRITE),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(FindFirstChangeNotificationA(file.c_str(), FALSE, FILE_NOTIFY_CHANGE_LAST_WRITE), INVALID_HANDLE_VALUE)
      << "a file is no folder";
  EXPECT_EQ(FindFirstChangeNotificationA(folder.c_str(), TRUE, FILE_NOTIFY_CHANGE_LAST_WRITE), INVALID_HANDLE_VALUE)
      << "subfolders are not watched";
  EXPECT_EQ(FindFirstChangeNotificationA(folder.c_str(), FALSE, 0x100), INVALID_HANDLE_VALUE) << "another filter";
  // The value a refused call returns must also fail cleanly when a caller passes it on.
  EXPECT_EQ(WaitForSingleObject(INVALID_HANDLE_VALUE, 0), WAIT_FAILED);
  EXPECT_FALSE(FindCloseChangeNotification(INVALID_HANDLE_VALUE));
}

}  // namespace
