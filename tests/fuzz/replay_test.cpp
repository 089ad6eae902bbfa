// Every committed seed and finding of one fuzz target, fed to its entry point: each finding
// stays mended (the sanitizer build checks every memory access of the replay).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

// "corpus/NAME" and "findings/NAME" under fuzz/, sorted.
std::vector<std::string> CommittedInputs() {
  std::vector<std::string> inputs;
  for (const char* kind : {"corpus", "findings"}) {
    const fs::path folder = fs::path(VELMORA_SOURCE_DIR) / "fuzz" / kind / VELMORA_FUZZ_TARGET;
    if (!fs::is_directory(folder)) continue;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
      if (entry.is_regular_file()) inputs.push_back(std::string(kind) + "/" + entry.path().filename().string());
    }
  }
  std::sort(inputs.begin(), inputs.end());
  return inputs;
}

std::string TestName(const testing::TestParamInfo<std::string>& info) {
  std::string name = info.param;
  std::replace_if(name.begin(), name.end(), [](unsigned char c) { return std::isalnum(c) == 0; }, '_');
  return name;
}

class Replay : public testing::TestWithParam<std::string> {};

TEST_P(Replay, RunsClean) {
  const fs::path file = fs::path(VELMORA_SOURCE_DIR) / "fuzz" / GetParam().substr(0, GetParam().find('/')) /
                        VELMORA_FUZZ_TARGET / GetParam().substr(GetParam().find('/') + 1);
  std::ifstream in(file, std::ios::binary);
  ASSERT_TRUE(in) << file;
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0);
}

INSTANTIATE_TEST_SUITE_P(Committed, Replay, testing::ValuesIn(CommittedInputs()), TestName);

}  // namespace
