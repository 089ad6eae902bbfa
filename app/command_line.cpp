// The two passes over the command line, with the options as a table.
#include "app/command_line.h"

#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/app_globals.h"
#include "app/chart_watch.h"
#include "app/chart_random.h"
#include "app/scroll_speed.h"
#include "app/window/messages.h"
#include "chart/text_helpers.h"
#include "platform/kernel32/file_names.h"
#include "playback/playback_state.h"
#include "sound/debug_log.h"

namespace {

constexpr int kEndsProgram = 1;  // the exit code of -Q and of every forwarded command that ends

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

const char* SkipBlanks(const char* p) {
  while (IsBlank(*p)) ++p;
  return p;
}

const char* TokenEnd(const char* p) {
  while (*p != '\0' && *p != ' ') ++p;
  return p;
}

// A folder at the root (/opt, /tmp) is no chart: the token is an option that means nothing.
bool NamesAbsolutePath(const char* token) {
  const std::string text(token, TokenEnd(token));
  if (text.find('/', 1) != std::string::npos) return true;
  std::string resolved;
  std::error_code error;
  return ResolveFileName(text.c_str(), resolved) && !std::filesystem::is_directory(resolved, error);
}

bool IsOptionToken(const char* token) {
  if (token[0] == '-') return true;
  return token[0] == '/' && !NamesAbsolutePath(token);
}

// Calls visit(letter, value) for each option token in order until it returns false. The value
// starts right after the letter; for a bare '-' or '/' at the line's end the letter is 0.
// Returns where the walk stopped: the token that stopped it, or where the chart path begins.
template <typename Visit>
const char* ForEachOption(const char* line, Visit visit) {
  const char* p = SkipBlanks(line);
  for (; IsOptionToken(p); p = SkipBlanks(TokenEnd(p))) {
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(p[1])));
    if (!visit(letter, p[1] != '\0' ? p + 2 : p + 1)) break;
  }
  return p;
}

// The text of a value up to the next space, cut to the value buffer.
void CopyValue(const char* value, char (&buffer)[kOptionValueBytes]) {
  std::size_t length = 0;
  while (value[length] != '\0' && value[length] != ' ' && length + 1 < sizeof buffer) ++length;
  std::memcpy(buffer, value, length);
  buffer[length] = '\0';
}

int ReadCoordinate(const char* value) {
  char text[kOptionValueBytes];
  CopyValue(value, text);
  return text[0] == '\0' ? -1 : ReadInteger(SkipBlanks(text));
}

struct OptionContext {
  const CWndFinder& finder;
  bool bForward;  // exactly one other copy runs and no -D was given
  WindowPlace* place;
};

// Each returns true when the program ends with kEndsProgram.
typedef bool (*OptionAction)(const char* value, OptionContext& context);

bool ApplySpeed(const char* value, OptionContext& context) {
  char text[kOptionValueBytes];
  CopyValue(value, text);
  g_fScrollScale = SpeedFromText(text);
  if (context.bForward) context.finder.PostToMatches(WM_REMOTE_SPEED, HundredthsOfSpeed(g_fScrollScale));
  return false;
}

bool ApplyMeasure(const char* value, OptionContext& context) {
  g_nStartMeasure = ReadInteger(SkipBlanks(value));  // tabs are blanks here too
  DebugLog("-N Option = %d\n", g_nStartMeasure);
  if (context.bForward) context.finder.PostToMatches(WM_REMOTE_SEEK, static_cast<WPARAM>(g_nStartMeasure));
  return false;
}

// Handed over, the values make the running copy reload its chart with them.
bool ApplyRandom(const char* value, OptionContext& context) {
  char text[kOptionValueBytes];
  CopyValue(value, text);
  const bool given = GiveRandomValues(text);
  DebugLog(given ? "-B Option = %s\n" : "-B Option ignored: %s\n", text);
  if (!given || !context.bForward) return false;
  COPYDATASTRUCT data{kRandomValuesCopyTag, static_cast<DWORD>(std::strlen(text)), text};
  for (int i = 0; i < context.finder.nMatch; ++i) {
    SendMessageA(context.finder.phMatch[i], WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
  }
  return false;
}

bool ApplyPlay(const char*, OptionContext& context) {
  if (context.bForward) {
    context.finder.PostToMatches(WM_REMOTE_PLAY, 0);
    return true;
  }
  g_bPlaying = 1;
  DebugLog("-P Option ON\n");
  return false;
}

bool ApplyQuit(const char*, OptionContext& context) {
  if (context.bForward) context.finder.PostToMatches(WM_REMOTE_QUIT, 0);
  return true;
}

// -R and -S act only on a running copy.
template <UINT kMessage>
bool ForwardOnly(const char*, OptionContext& context) {
  if (!context.bForward) return false;
  context.finder.PostToMatches(kMessage, 0);
  return true;
}

// Watch mode belongs to the copy that plays: it is not forwarded.
bool ApplyWatch(const char*, OptionContext& context) {
  if (!context.bForward) TurnOnChartWatch();
  return false;
}

bool ApplyX(const char* value, OptionContext& context) {
  context.place->nX = ReadCoordinate(value);
  return false;
}

bool ApplyY(const char* value, OptionContext& context) {
  context.place->nY = ReadCoordinate(value);
  return false;
}

struct OptionRule {
  char letter;
  OptionAction action;
};

// -D is the first pass's; other letters are skipped.
constexpr OptionRule kOptions[] = {
    {'B', ApplyRandom},
    {'M', ApplySpeed},
    {'N', ApplyMeasure},
    {'P', ApplyPlay},
    {'Q', ApplyQuit},
    {'R', ForwardOnly<WM_REMOTE_RESTART>},
    {'S', ForwardOnly<WM_REMOTE_STOP>},
    {'W', ApplyWatch},
    {'X', ApplyX},
    {'Y', ApplyY},
};

OptionAction ActionOf(char letter) {
  for (const OptionRule& rule : kOptions) {
    if (rule.letter == letter) return rule.action;
  }
  return nullptr;
}

}  // namespace

bool ForwardingApplies(const CWndFinder& finder) { return finder.nMatch == 1 && g_bIgnoreRemote == 0; }

void ReadLockOptions(const char* line, const CWndFinder& finder) {
  ForEachOption(line, [&](char letter, const char*) {
    if (letter == 'D') {
      g_bIgnoreRemote = 1;
      finder.PostToMatches(WM_REMOTE_LOCK, 0);
    }
    return true;
  });
}

bool ReadOptions(const char* line, const CWndFinder& finder, WindowPlace* place, int* pnExitCode) {
  OptionContext context{finder, ForwardingApplies(finder), place};
  bool ends = false;
  ForEachOption(line, [&](char letter, const char* value) {
    const OptionAction action = ActionOf(letter);
    ends = action != nullptr && action(value, context);
    return !ends;
  });
  if (ends) *pnExitCode = kEndsProgram;
  return ends;
}

bool HasOption(const char* line, char letter) {
  bool found = false;
  ForEachOption(line, [&](char given, const char*) { return !(found = given == letter); });
  return found;
}

const char* FindChartPath(const char* line) {
  return ForEachOption(line, [](char, const char*) { return true; });
}
