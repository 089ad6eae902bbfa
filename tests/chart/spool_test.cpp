// The spool gives back every piece as it was written and cut, across blocks of every size,
// including blocks that a piece given back whole left empty.
#include "chart/loader/spool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

TEST(Spool, ReadsBackThePiecesAsWrittenAndCut) {
  std::mt19937 random(5);
  Spool spool;
  std::vector<std::string> kept;
  for (int i = 0; i < 3000; ++i) {
    const size_t asked = i % 500 == 0 ? 300000 : random() % 200;  // some larger than any block
    const size_t cut = random() % 3 == 0 ? asked : random() % (asked + 1);
    char* piece = static_cast<char*>(spool.Append(asked));
    ASSERT_NE(piece, nullptr);
    for (size_t k = 0; k < asked; ++k) piece[k] = static_cast<char>('a' + (i + k) % 26);
    spool.GiveBack(cut);
    if (asked > cut) kept.emplace_back(piece, asked - cut);
  }
  Spool::Reader reader(spool);
  for (const std::string& expected : kept) {
    const char* piece = static_cast<const char*>(reader.Take(expected.size()));
    ASSERT_NE(piece, nullptr);
    ASSERT_EQ(std::string(piece, expected.size()), expected);
  }
  EXPECT_EQ(reader.Take(1), nullptr) << "nothing after the last piece";
}

}  // namespace
