#pragma once

#include <string>

#include "platform/os/ScriptChannel.h"

namespace win32ui {

// A start of the Windows program with a request on its command line, as a client of the
// session's first copy over the single-copy window (see CopyScriptChannel). A copy that is still
// starting is asked again for up to 30 s.
class CopyScriptLink : public os::ScriptLink {
public:
    explicit CopyScriptLink(const std::string& applicationId);

    os::ScriptReply Send(os::ScriptVerb verb, const os::ScriptMap& request) override;
    // Starts this executable without arguments (inheriting no handles) and waits until it holds
    // the session and its single-copy window is there.
    bool StartProgram(std::string& failure) override;
    // Asks the started copy's main window to close (WM_CLOSE), as its close box does.
    void EndStartedProgram() override;

private:
    bool CopyRuns() const;

    std::string applicationId_;
    unsigned long startedProcess_ = 0; // the id of the copy StartProgram started
};

} // namespace win32ui
