// Window socket file names: any class name survives the trip, and only such names are read back.
#include <gtest/gtest.h>

#include <string>

#include "platform/user32/window_socket_name_private.h"

namespace {

constexpr pid_t kPid = 4321;
constexpr std::uint64_t kHandle = (static_cast<std::uint64_t>(kPid) << 32) | (7u << 4);

TEST(WindowSocketName, AnyClassNameComesBackAndNoNameHoldsASlashOrAControlByte) {
  const std::string classNames[] = {
      "Velmora_Main-1",
      "",
      "a/b/../c",
      "dots.and spaces",
      "100%",
      std::string("\n\t\x1b[31m\x7f", 8),
      "\x83\x76\x83\x8C\x83\x43",  // CP932 text
      std::string("\xff\x80\x01", 3),
  };
  for (const std::string& className : classNames) {
    SCOPED_TRACE(className);
    const std::string fileName = FormatWindowSocketName({kPid, kHandle, className});
    for (char byte : fileName) {
      const unsigned char value = static_cast<unsigned char>(byte);
      EXPECT_TRUE(value > 0x20 && value < 0x7f && byte != '/') << "byte " << int(value) << " in " << fileName;
    }
    WindowSocketName parsed;
    ASSERT_TRUE(ParseWindowSocketName(fileName, &parsed)) << fileName;
    EXPECT_EQ(parsed.pid, kPid);
    EXPECT_EQ(parsed.handle, kHandle);
    EXPECT_EQ(parsed.className, className);
  }
}

TEST(WindowSocketName, NamesItDidNotWriteAreNotRead) {
  const char* const fileNames[] = {
      "",
      ".",
      "..",
      "4321",
      "4321.000010E100000070",            // no class part
      "4321.000010E100000070X",           // no dot before the class
      "4321.000010e100000070.Class",      // lower-case hex
      "4321.10E100000070.Class",          // short handle
      "04321.000010E100000070.Class",     // leading zero
      "-4321.000010E100000070.Class",
      "1234.000010E100000070.Class",      // handle of another process
      "4321.000010E100000070.a%2",        // cut escape
      "4321.000010E100000070.a%zz",
      "4321.000010E100000070.a%41",       // an escaped letter has another spelling
      "4321.000010E100000070.a.b",        // a raw dot
      "4321.000010E100000070.a b",
      "12345678901.000010E100000070.Class",
  };
  for (const char* fileName : fileNames) {
    WindowSocketName parsed;
    EXPECT_FALSE(ParseWindowSocketName(fileName, &parsed)) << fileName;
  }
}

}  // namespace
