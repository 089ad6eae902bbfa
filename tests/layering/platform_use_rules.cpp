/*
 * Scans one source file's text, line by line, for platform-specific code and returns a violation
 * for each kind found on a line. CheckPlatformUse leaves files outside the listed top folders
 * alone, has CodeOnly blank comments and literals, then runs the regular expressions over what is
 * left. CodeOnly keeps every newline, so the line numbers reported are those of the original text.
 */
#include "tests/layering/platform_use_rules.h"

#include <regex>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

const std::set<std::string> kSystemFolders = {"app", "chart", "common", "playback", "sound", "video"};
const char kProcessorForms[] = "chart/loader/processor_forms.h";

const std::regex kConditional(R"(^\s*#\s*(if|ifdef|ifndef|elif)\b)");
const std::regex kProcessorMacro(
    R"(\b(__(x86_64|amd64|i[3-6]86|SSE\w*|AVX\w*|aarch64|arm\w*|ARM_\w+|powerpc\w*|PPC\w*|riscv\w*|mips\w*|POPCNT|BMI\w*|LZCNT|FMA|F16C)__|_M_(X64|AMD64|IX86|ARM\w*)|__ARM_NEON)\b)");
// The second form needs the opening quote of target("..."), which is there to find because
// CodeOnly blanks a literal's inside but keeps its quotes.
const std::regex kProcessorBuiltin(R"(__builtin_(ia32|cpu|nontemporal)_?\w*|\btarget\s*\(\s*")");
// A call of one of these names that is no member's and no namespace's.
const std::regex kPosixCall(
    R"((^|[^\w.>:]|[^\w]::)(fileno|fdopen|memrchr|rawmemchr|mempcpy|strdup|strndup|strcasecmp|strncasecmp|)"
    R"(popen|pclose|open|close|read|write|lseek|fstat|stat|lstat|mmap|munmap|mincore|fcntl|ioctl|dup|dup2|)"
    R"(pipe|fork|execv|execvp|execve|waitpid|getpid|kill|usleep|nanosleep|realpath|readlink|unlink|mkstemp|)"
    R"(mkdtemp|setenv|unsetenv|dlopen|dlsym|pthread_\w+|sysconf|clock_gettime|gettimeofday|opendir|readdir|)"
    R"(closedir|access|chdir|getcwd|isatty|poll|socket|connect|bind|listen|accept|sendto|recvfrom|)"
    R"(sigaction|strtok_r|localtime_r|gmtime_r)\s*\()");

// The text with comments and the insides of string and character literals blanked, line by line.
std::string CodeOnly(const std::string& text) {
  std::string code = text;
  enum { kCode, kLineComment, kBlockComment, kString, kChar } state = kCode;
  for (size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    const char next = i + 1 < code.size() ? code[i + 1] : '\0';
    switch (state) {
      case kCode:
        if (c == '/' && next == '/') state = kLineComment;
        if (c == '/' && next == '*') state = kBlockComment;
        if (c == '"') state = kString;
        if (c == '\'') state = kChar;
        if (state == kLineComment || state == kBlockComment) code[i] = ' ';
        continue;
      case kLineComment:
        if (c == '\n') state = kCode; else code[i] = ' ';
        continue;
      case kBlockComment:
        if (c == '*' && next == '/') { code[i] = code[i + 1] = ' '; ++i; state = kCode; continue; }
        if (c != '\n') code[i] = ' ';
        continue;
      case kString:
      case kChar:
        // An escape is taken as a pair, so \" does not end the string. After a backslash that
        // continues the line, the newline stays, to keep the line count right.
        if (c == '\\') { code[i] = ' '; if (next != '\n') code[++i] = ' '; continue; }
        if ((state == kString && c == '"') || (state == kChar && c == '\'')) { state = kCode; continue; }
        if (c != '\n') code[i] = ' ';
        continue;
    }
  }
  return code;
}

// "chart/loader/a.h" gives "chart", so paths must be relative to the source root. An empty path
// has no first element to read.
std::string TopFolder(const fs::path& path) { return path.empty() ? std::string() : path.begin()->string(); }

}  // namespace

std::vector<IncludeViolation> CheckPlatformUse(const fs::path& file, const std::string& text) {
  if (kSystemFolders.count(TopFolder(file)) == 0) return {};
  // The exemption covers the two processor checks only; POSIX calls are still reported in this
  // file.
  const bool processorForms = file.generic_string() == kProcessorForms;
  std::vector<IncludeViolation> found;
  std::istringstream lines(CodeOnly(text));
  std::string line;
  std::smatch match;
  for (int number = 1; std::getline(lines, line); ++number) {
    // A processor macro counts only on a conditional's own line: #if defined(__SSE2__) is
    // reported, a #define that uses the name is not.
    if (!processorForms && std::regex_search(line, kConditional) && std::regex_search(line, match, kProcessorMacro)) {
      found.push_back({file.generic_string(), number, match.str() + ": a processor's macro in system code"});
    }
    if (!processorForms && std::regex_search(line, match, kProcessorBuiltin)) {
      found.push_back({file.generic_string(), number, match.str() + ": a processor's builtin in system code"});
    }
    if (std::regex_search(line, match, kPosixCall)) {
      found.push_back({file.generic_string(), number, match.str(2) + ": a POSIX call in system code"});
    }
  }
  return found;
}
