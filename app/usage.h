// What velmora --help prints: every option the command line reads, with the values it takes.
#pragma once

extern const char kPlayerUsage[];
