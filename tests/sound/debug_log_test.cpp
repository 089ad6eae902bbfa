// The debug log: formatted lines, the 259-character cut, and the name of every DirectSound result.
#include <gtest/gtest.h>

#include <string>

#include "platform/dsound/dsound.h"
#include "sound/debug_log.h"
#include "tests/support/log_capture.h"

namespace {

TEST(DebugLog, WritesTheFormattedLineAndReturnsOne) {
  LogCapture log;
  EXPECT_EQ(DebugLog("CBMS::Load -> LoadError=%s\n", "song.bms"), 1);
  EXPECT_EQ(log.text(), "CBMS::Load -> LoadError=song.bms\n");
}

TEST(DebugLog, CutsLinesAt259Characters) {
  LogCapture log;
  // The prefix takes 19 characters, so 240 of the 259 letters fit and the text after the path is
  // lost entirely.
  const std::string path(259, 'p');
  DebugLog("CDSBuffer::LoadWav %s Open Error\n", path.c_str());
  const std::string expected = ("CDSBuffer::LoadWav " + path).substr(0, 259);
  EXPECT_EQ(log.text(), expected) << "the cut loses the end of the line, newline included";

  // Drops the cut line, so the next comparison sees only the second one.
  log.clear();
  // 258 characters and the newline make exactly 259, the longest line that is kept whole.
  const std::string exact(258, 'x');
  DebugLog("%s\n", exact.c_str());
  EXPECT_EQ(log.text(), exact + "\n") << "a line of exactly 259 characters is whole";
}

TEST(LogDSResult, NamesEveryResultOfTheTable) {
  // HRESULT is a signed 32-bit type, so codes from 0x80000000 up need the cast: braces reject a
  // narrowing conversion. The last two rows cover results without a name of their own, one a real
  // DirectSound error and one a positive value.
  const struct {
    HRESULT result;
    const char* line;
  } cases[] = {
      {0x00000000, "HRESULT->DS_OK\n"},
      {static_cast<HRESULT>(0x8878000A), "HRESULT->DSERR_ALLOCATED\n"},
      {static_cast<HRESULT>(0x8878001E), "HRESULT->DSERR_CONTROLUNAVAIL\n"},
      {static_cast<HRESULT>(0x88780032), "HRESULT->DSERR_INVALIDCALL\n"},
      {static_cast<HRESULT>(0x88780064), "HRESULT->DSERR_BADFORMAT\n"},
      {static_cast<HRESULT>(0x887800AA), "HRESULT->DSERR_UNINITIALIZED\n"},
      {static_cast<HRESULT>(0x887800B4), "HRESULT->DSERR_BUFFERTOOSMALL\n"},
      {static_cast<HRESULT>(0x887800BE), "HRESULT->DSERR_DS8_REQUIRED\n"},
      {static_cast<HRESULT>(0x80070057), "HRESULT->DSERR_INVALIDPARAM\n"},
      {static_cast<HRESULT>(0x80004001), "HRESULT->DSERR_UNSUPPORTED\n"},
      {static_cast<HRESULT>(0x80040110), "HRESULT->DSERR_NOAGGREGATION\n"},
      {static_cast<HRESULT>(0x8007000E), "HRESULT->DSERR_OUTOFMEMORY\n"},
      {DSERR_BUFFERLOST, "HRESULT->UnknownError\n"},
      {1, "HRESULT->UnknownError\n"},
  };
  for (const auto& c : cases) {
    // A new capture for each case keeps earlier lines out of the comparison.
    LogCapture log;
    LogDSResult(c.result);
    EXPECT_EQ(log.text(), c.line) << "result 0x" << std::hex << static_cast<unsigned>(c.result);
  }
}

}  // namespace
