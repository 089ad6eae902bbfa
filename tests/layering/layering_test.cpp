// The layer rule: the include check itself on single lines, then the whole source tree.
#include <gtest/gtest.h>

#include "tests/layering/include_rules.h"

namespace {

TEST(Layering, TheCheckTellsAllowedFromForbiddenIncludes) {
  // The file names are only labels for the check and are not opened. "screen.h" is allowed because
  // it resolves next to video/screen.cpp, and the tools case because that folder is under neither
  // rule.
  const struct Case {
    const char* file;
    const char* include;
    bool allowed;
  } cases[] = {
      {"sound/wav_loader.cpp", "<algorithm>", true},
      {"sound/wav_loader.cpp", "\"sound/debug_log.h\"", true},
      {"video/screen.cpp", "\"screen.h\"", true},
      {"chart/chart.h", "\"platform/windows_types.h\"", true},
      {"sound/sound_buffer.h", "\"platform/dsound/dsound.h\"", true},
      {"sound/xa_loader.cpp", "\"xacodec/xacodec.h\"", true},
      {"sound/mixer.cpp", "<SDL.h>", false},
      {"sound/mixer.cpp", "\"SDL.h\"", false},
      {"sound/wav_loader.cpp", "<sndfile.h>", false},
      {"app/app_globals.cpp", "<soxr.h>", false},
      {"video/dib.cpp", "\"platform/gdi32/dib_format_private.h\"", false},
      {"video/dib.cpp", "\"platform/handle_table_private.h\"", false},
      {"playback/seek.cpp", "\"../platform/user32/window_private.h\"", false},
      {"common/object_id.h", "\"tests/support/temp_dir.h\"", false},
      {"sound/xa_loader.cpp", "\"xacodec/file_header.h\"", false},
      {"platform/dsound/mixer.cpp", "<SDL.h>", true},
      {"platform/gdi32/stretch.cpp", "\"platform/gdi32/stretch_axis_private.h\"", true},
      {"platform/gdi32/stretch.cpp", "\"video/dib.h\"", false},
      {"platform/winmm/mmio.cpp", "\"../../sound/debug_log.h\"", false},
      {"tools/velmora_dump.cpp", "\"platform/dsound/dsound_private.h\"", true},
  };
  for (const Case& c : cases) {
    // The include is put on the second line so that the line number is tested too: a count from 0,
    // or one of includes only, would not give 2.
    const std::string text = "// a file\n#include " + std::string(c.include) + "\n";
    const std::vector<IncludeViolation> found = CheckIncludes(c.file, text);
    EXPECT_EQ(found.empty(), c.allowed) << c.file << " including " << c.include;
    // Allowed cases have no entry, so found[0] may be read only behind this check.
    if (!found.empty()) {
      EXPECT_EQ(found[0].line, 2) << c.file << " including " << c.include;
    }
  }
}

TEST(Layering, EverySystemAndPlatformFileKeepsTheRule) {
  // The build defines VELMORA_SOURCE_DIR as the top of the tree, from which the checked folders
  // are looked up.
  const std::vector<IncludeViolation> found = CheckTree(VELMORA_SOURCE_DIR);
  // ADD_FAILURE does not stop the test, so one run lists all the violations, each with its file
  // and line.
  for (const IncludeViolation& v : found) ADD_FAILURE() << v.file << ":" << v.line << ": " << v.reason;
}

}  // namespace
