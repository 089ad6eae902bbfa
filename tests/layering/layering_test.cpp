// The layer rule: the include check and the check of processor and POSIX use on single lines,
// then the whole source tree.
#include <gtest/gtest.h>

#include "tests/layering/include_rules.h"
#include "tests/layering/platform_use_rules.h"

namespace {

// Each row is only text handed to CheckIncludes, which opens no file, so the paths need not exist
// on disk.
TEST(Layering, TheCheckTellsAllowedFromForbiddenIncludes) {
  const struct Case {
    const char* file;
    // Kept with its brackets or quotes, because the opener picks the rule: an angled name is
    // looked up among the standard headers, a quoted one is first turned into a path from the top.
    // From playback/seek.cpp, "../platform/user32/window_private.h" becomes
    // platform/user32/window_private.h and is refused for its suffix, while "screen.h" in
    // video/screen.cpp becomes video/screen.h and passes.
    const char* include;
    // Also true for a file in a folder that is not checked, such as tools, whatever it includes.
    bool allowed;
  } cases[] = {
      {"sound/wav_loader.cpp", "<algorithm>", true},
      {"sound/wav_loader.cpp", " #  include <SDL2/SDL_audio.h>", false},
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
      {"playback/seek.cpp", "\"app/app_globals.h\"", false},
      {"app/start_up.cpp", "\"playback/shell_objects.h\"", true},
      {"chart/chart.cpp", "\"playback/playback_state.h\"", false},
      {"sound/sound_device.cpp", "\"chart/chart.h\"", false},
      {"chart/loader/chart_loader.cpp", "\"sound/sound_device.h\"", true},
      {"common/object_id.h", "\"video/screen.h\"", false},
  };
  for (const Case& c : cases) {
    // A row that starts with a space is already a whole line, there to try blanks around the #;
    // the other rows get the directive put in front.
    const std::string line = c.include[0] == ' ' ? c.include : "#include " + std::string(c.include);
    const std::string text = "// a file\n" + line + "\n";
    const std::vector<IncludeViolation> found = CheckIncludes(c.file, text);
    EXPECT_EQ(found.empty(), c.allowed) << c.file << " including " << c.include;
    // EXPECT_EQ does not stop the test, so found may be empty here even for a row that should be
    // refused.
    if (!found.empty()) {
      EXPECT_EQ(found[0].line, 2) << c.file << " including " << c.include;
    }
  }
}

// The verdict hangs on the file as well as the line: the __SSE2__ test is refused in
// chart/loader/byte_blocks.h and allowed in platform/dsound/mixer.cpp.
TEST(Layering, SystemCodeAsksNoProcessorAndCallsNoPosix) {
  const struct Case {
    const char* file;
    // Several rows are near misses: ::close(fd) is refused but view->close() is not, and reopen(y)
    // or a name inside a comment passes.
    const char* line;
    bool allowed;
  } cases[] = {
      {"chart/loader/byte_blocks.h", "#if defined(__SSE2__)", false},
      {"chart/loader/event_pairs.cpp", "# ifdef __x86_64__", false},
      {"sound/mixer.cpp", "#elif defined(__aarch64__) || defined(_M_X64)", false},
      {"chart/loader/processor_forms.h", "#if defined(__x86_64__)", true},
      {"platform/dsound/mixer.cpp", "#if defined(__SSE2__)", true},
      {"video/dib.cpp", "#if defined(VELMORA_DEBUG)", true},
      {"chart/loader/record_writes.h", "  __builtin_ia32_sfence();", false},
      {"chart/loader/event_pairs.cpp", "__attribute__((target(\"ssse3\"))) void F();", false},
      {"chart/loader/event_pairs.cpp", "  return __builtin_ctzll(mask) + __builtin_popcountll(mask);", true},
      {"chart/loader/processor_forms.h", "  return __builtin_cpu_supports(\"avx\");", true},
      {"chart/loader/chart_file_reader.cpp", "  if (view_.Open(fileno(file_))) {", false},
      {"chart/loader/chart_file_reader.cpp", "  const void* lf = memrchr(at, '\\n', size);", false},
      {"sound/wav_loader.cpp", "  ::close(fd);", false},
      {"app/main.cpp", "  const int fd = open(path, O_RDONLY);", false},
      {"platform/kernel32/file_view.cpp", "  fd_ = open(path.c_str(), O_RDONLY);", true},
      {"sound/wav_loader.cpp", "  file.read(buffer, size); view->close(); Reader::open(name);", true},
      {"chart/loader/chart_loader.cpp", "  std::fopen(path, \"rb\"); ReadOpen(x); reopen(y);", true},
      {"chart/loader/chart_loader.cpp", "  // fileno(file) would do; \"open(\" too", true},
      {"tools/velmora_dump.cpp", "  const int fd = fileno(stdout);", true},
  };
  for (const Case& c : cases) {
    const std::vector<IncludeViolation> found = CheckPlatformUse(c.file, std::string("// a file\n") + c.line + "\n");
    EXPECT_EQ(found.empty(), c.allowed) << c.file << ": " << c.line;
    if (!found.empty()) {
      EXPECT_EQ(found[0].line, 2) << c.file << ": " << c.line;
    }
  }
}

// VELMORA_SOURCE_DIR has to be the top of the tree, since CheckTree skips folders it does not find
// and an empty result passes.
TEST(Layering, EverySystemAndPlatformFileKeepsTheRule) {
  const std::vector<IncludeViolation> found = CheckTree(VELMORA_SOURCE_DIR);
  // ADD_FAILURE lets the loop go on, so one run lists every breach, of includes and of platform
  // use alike.
  for (const IncludeViolation& v : found) ADD_FAILURE() << v.file << ":" << v.line << ": " << v.reason;
}

}  // namespace
