#pragma once

#include <string>
#include <vector>

#include "platform/os/ScriptChannel.h"

namespace win32ui {

// How a program started by LaunchProgram came out.
struct Launched {
    enum class Outcome {
        Serving, // it holds the session and its single-copy window is there
        Ended,   // it ended first (a later start that handed over), with `exitStatus`
        Failed,  // it could not be started, or did not show up in time: `failure` says so
    };
    Outcome outcome = Outcome::Failed;
    unsigned long processId = 0; // of the program started
    int exitStatus = 0;
    std::string failure;
};

// Starts the executable at `path` with `arguments` (quoted as the system splits them), with the
// null device for its standard handles and nothing else inherited (a script's pipe held open by
// a copy that runs on would keep the script waiting for as long as it runs), and waits until it
// serves the session of `applicationId` or ends, for up to 30 s.
Launched LaunchProgram(const std::wstring& path, const std::vector<std::string>& arguments,
                       const std::string& applicationId);

// One argument as CommandLineToArgvW reads it back: quoted where it holds a blank, a tab or a
// quote (or is empty), with the backslashes before a quote doubled.
std::wstring QuoteArgument(const std::wstring& argument);

// The path of the running executable.
std::wstring ThisExecutable();

// A start of the Windows program with a request on its command line, as a client of the
// session's first copy over the single-copy window (see CopyScriptChannel). A copy that is still
// starting is asked again for up to 30 s.
class CopyScriptLink : public os::ScriptLink {
public:
    // `program` is what StartProgram starts: this executable where it is empty (the console
    // companion names the window program beside it).
    explicit CopyScriptLink(const std::string& applicationId, std::wstring program = {});

    os::ScriptReply Send(os::ScriptVerb verb, const os::ScriptMap& request) override;
    // Starts the program without arguments (LaunchProgram) and waits until it holds the session
    // and its single-copy window is there.
    bool StartProgram(std::string& failure) override;
    // Asks the started copy's main window to close (WM_CLOSE), as its close box does.
    void EndStartedProgram() override;

private:
    bool CopyRuns() const;

    std::string applicationId_;
    std::wstring program_;
    unsigned long startedProcess_ = 0; // the id of the copy StartProgram started
};

} // namespace win32ui
