#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace tavenor::crash {

// Starts the crash helper with the program's two folders (and the extra arguments), waits (at most 20 s) until it says
// ReadyLine on its stdout, lets it run `delay` and kills it at once (SIGKILL on Linux,
// TerminateProcess on Windows), waiting until it is gone. False when it never said it was ready.
bool RunAndKill(const std::string& programFolder, const std::string& configFolder, std::chrono::microseconds delay,
                const std::vector<std::string>& extra = {});

} // namespace tavenor::crash
