// Which values the #RANDOM lines of the player's charts take, and so which branches play.
//
// The -B option gives them ("2,1": the first #RANDOM read takes 2, the second 1) for every
// chart that the player loads. Without it a load of the chart loaded last (a reload) takes the
// values that load took, so the same branches play again; any other chart draws anew.
#pragma once

class CBMS;

// The -B option's text; false, and nothing changed, when it does not read as values.
bool GiveRandomValues(const char* text);

// Before a chart at `path` is loaded: sets the random source (platform/kernel32/random.h).
void ChooseRandomValues(const char* path);

// After the chart at `path` loaded: what its load took, for the next load of the same chart.
void KeepRandomValues(const char* path, const CBMS& chart);
