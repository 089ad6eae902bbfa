// Runs a piece of a test in a forked child, so that every start-up begins from a fresh process
// (the window class can be registered once per process) and nothing one case leaves behind
// reaches the next. The child reports in text; the parent always waits for it.
#pragma once

#include <functional>
#include <string>

// The report the body built, then "[child ended: ...]" when the child did not end normally
// within its time limit.
std::string RunIsolated(const std::function<void(std::string& report)>& body, unsigned limitSeconds = 30);
