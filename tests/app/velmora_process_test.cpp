// The velmora binary as a process: the no-display rule, -Q with no copy, and the exit status
// of a start-up error box (255).
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/app/program_run.h"

namespace {

TEST(VelmoraProcessTest, WithoutADisplayItSaysSoAndEnds) {
  ProgramRunner runner;
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) runner.SetEnv(name, "");
  const ProgramResult result = runner.Run({"-P", "song.bme"});
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.errors.find("needs a display"), std::string::npos) << result.errors;
  EXPECT_NE(result.errors.find("SDL_VIDEODRIVER=dummy"), std::string::npos) << result.errors;
  EXPECT_EQ(result.errors.find('\n'), result.errors.size() - 1) << "one line: " << result.errors;
}

TEST(VelmoraProcessTest, ExitStatuses) {
  ProgramRunner runner;
  const std::string missing = runner.folder() + "/missing song.bme";
  const ProgramResult quit = runner.Run({"-Q"});
  EXPECT_EQ(quit.status, 1) << quit.errors;
  const ProgramResult error = runner.Run({"-P", "\"" + missing + "\""});
  EXPECT_EQ(error.status, 255) << error.errors;
  EXPECT_NE(error.errors.find("FileLoadError!: " + missing), std::string::npos) << error.errors;
}

}  // namespace
