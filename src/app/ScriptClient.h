#pragma once

#include <string>

#include "platform/os/ScriptChannel.h"

namespace tavenor {

// What a start with a request prints, and its exit status.
struct ScriptRun {
    int status = 0;
    std::string out; // standard output
    std::string err; // standard error
};

// A start of the program with a request on its command line, as a client of the session's
// running copy: sends the request, and where no copy runs, an arming starts the program first,
// while a status or a cancel starts nothing and says that nothing is armed. Exit status 0 when
// done, 1 when refused, when a status finds nothing armed, or when no copy could be reached.
// Sound files are sent as absolute paths, since the running copy has a folder of its own.
ScriptRun RunScriptRequest(os::ScriptVerb verb, os::ScriptMap request, os::ScriptLink& link);

} // namespace tavenor
