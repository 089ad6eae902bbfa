// What each of the four programs says to --help, -h and --version, and to a wrong command
// line: the usage or the version on standard output with status 0 (the player with no display,
// since it asks none), and one line on standard error with status 2. The usage names every
// option that the program's manual page describes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/child_program.h"

namespace {

struct Program {
  const char* name;
  const char* path;
  std::vector<std::string> wrongLine;  // arguments that are a usage error
  std::vector<std::string> options;    // every option the usage lists
};

const Program kPrograms[] = {
    {"velmora", VELMORA_BINARY, {"--frobnicate"}, {"-P", "-N", "-M", "-X", "-Y", "-B", "-D", "-S", "-R", "-Q"}},
    {"velmora-render",
     VELMORA_RENDER,
     {"chart.bme", "-o", "x.ogg"},
     {"-o", "-N", "-M", "-B", "--fps", "--scale", "--tail", "-q"}},
    {"velmora-dump", VELMORA_DUMP, {"--frobnicate", "chart.bme"}, {"--random"}},
    {"velmora-xaenc", VELMORA_XAENC, {"in.wav"}, {}},
};

ChildResult RunWithoutDisplay(const Program& program, const std::vector<std::string>& arguments) {
  std::vector<std::string> argv = {program.path};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const std::vector<std::string> environment = {"PATH=/usr/bin:/bin"};
  ChildProgram child;
  if (!child.Start(argv, &environment)) return {};
  return child.Wait(20000);
}

int Lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

TEST(ProgramOptions, HelpAndVersionAnswerWithStatusZero) {
  for (const Program& program : kPrograms) {
    for (const char* help : {"--help", "-h"}) {
      const ChildResult run = RunWithoutDisplay(program, {help});
      EXPECT_EQ(run.status, 0) << program.name << " " << help << ": " << run.err;
      EXPECT_EQ(run.out.rfind(std::string("usage: ") + program.name + " ", 0), 0u) << program.name << ": " << run.out;
      EXPECT_NE(run.out.find("--version"), std::string::npos) << program.name;
      for (const std::string& option : program.options) {
        EXPECT_NE(run.out.find(option + " "), std::string::npos) << program.name << " does not list " << option;
      }
      EXPECT_EQ(run.err, "") << program.name;
    }
    const ChildResult version = RunWithoutDisplay(program, {"--version"});
    EXPECT_EQ(version.status, 0) << program.name << ": " << version.err;
    EXPECT_EQ(version.out.rfind(std::string(program.name) + " " VELMORA_VERSION "\n", 0), 0u) << version.out;
    EXPECT_NE(version.out.find("MIT"), std::string::npos) << version.out;
  }
}

TEST(ProgramOptions, AWrongCommandLineIsOneLineAndStatusTwo) {
  for (const Program& program : kPrograms) {
    const ChildResult run = RunWithoutDisplay(program, program.wrongLine);
    EXPECT_EQ(run.status, 2) << program.name << ": " << run.err;
    EXPECT_EQ(run.err.rfind(std::string(program.name) + ": ", 0), 0u) << program.name << ": " << run.err;
    EXPECT_EQ(Lines(run.err), 1) << program.name << ": " << run.err;
    EXPECT_NE(run.err.find("--help"), std::string::npos) << program.name << " points to no help: " << run.err;
    EXPECT_EQ(run.out, "") << program.name;
  }
}

}  // namespace
