#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/os/Installed.h"

namespace os {

// The diagnostic log: one line per event of what the program asks of the system and what the
// system answers (the holds, the wake, the notices, the power actions, the stores, the single
// copy), so that a user whose computer slept anyway, or whose notice never came, has something to
// look at. Off unless asked for (TAVENOR_DEBUG=1, or --ladit); a line names an alarm by its
// instant and never holds its message.
// Installed (InstallScope) by the program's main when the log is asked for, or by a test; with
// none installed nothing is logged and nothing is formatted.
class DiagnosticLog {
public:
    using InstalledSeam = DiagnosticLog;
    virtual ~DiagnosticLog() = default;
    // One whole line, without its line end.
    virtual void WriteLine(const std::string& line) = 0;
};

inline bool Logging()
{
    return Installed<DiagnosticLog>() != nullptr;
}
// "<area>: <event>", e.g. Log("spánek", "...").
void Log(std::string_view area, const std::string& event);

// Whether the log is asked for: TAVENOR_DEBUG=1 in the environment (`debugVariable`, its value
// or nullptr), or --ladit among the arguments, which is taken out of them so that the rest reads
// as without it.
bool TakeLogSwitch(std::vector<std::string>& arguments, const char* debugVariable);

} // namespace os
