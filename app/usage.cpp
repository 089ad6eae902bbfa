/*
 * Holds the help text as a single string: the compiler joins the adjacent literals, so each
 * printed line must end in its own newline escape.
 */
#include "app/usage.h"

// The include above is needed here: a const at namespace scope is private to its file unless an
// earlier extern declaration, as in the header, gives it external linkage. Without it, other files
// using the array would not link.
const char kPlayerUsage[] =
    "usage: velmora [options] [CHART]\n"
    "Plays a BMS/BME chart; without CHART an open dialog asks for one. When one copy already\n"
    "runs, the options are handed to it instead (a chart editor's preview) and this one ends.\n"
    "Options: '-' or '/' and one letter in either case, the value right after it (-N12):\n"
    "  -P          play at once (handed over: play)\n"
    "  -N MEASURE  start at this measure (handed over: jump there)\n"
    "  -M SPEED    scroll speed, 0.1 to 8.0, two decimals cut; any other value gives 0.5\n"
    "  -X X -Y Y   the window's position on the screen, in pixels (-1: the system chooses)\n"
    "  -B VALUES   the values the chart's #RANDOM lines take in order, such as 2,1\n"
    "  -D          obey no hand-over, and tell the running copies to obey none\n"
    "  -S  -R  -Q  handed over: stop, restart from the start measure, quit (-Q alone: end)\n"
    "  -h, --help  this text        --version  the version\n"
    "Exit status: 0 after a quit, 1 after a hand-over or -Q, 2 for a usage error or no display,\n"
    "3 when the display is lost, 255 after an error box or a cancelled dialog. VELMORA_DEBUG=1 shows the diagnostic lines on\n"
    "standard error. See velmora(1).\n";
