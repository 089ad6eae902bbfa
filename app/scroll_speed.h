// The scroll-speed multiplier as the command line and the speed message give it: at most two
// decimals, cut, between 0.1 and 8.0; anything else becomes 0.5.
#pragma once

// The multiplier of a command-line value ("1.5"); empty or out-of-range text gives 0.5.
float SpeedFromText(const char* text);
// The multiplier of a speed message's hundredths (150 -> 1.5); outside 10..800 gives 0.5.
float SpeedFromHundredths(int hundredths);
// What the speed message carries for a multiplier: x 100 in double precision, cut.
int HundredthsOfSpeed(float speed);
