#pragma once

#include <memory>
#include <string>

#include "platform/os/ScriptChannel.h"

class QCoreApplication;

namespace qtbackend {

// A start of the program with a request on its command line, as a client of the session's
// running copy on the session bus (ScriptBus). Needs no display: it makes a QCoreApplication
// of its own when there is no application object yet.
// This header needs no Qt, so that main() can make the link without Qt's headers.
class BusScriptLink : public os::ScriptLink {
public:
    // `applicationId` is the reverse-DNS name the copy owns on the bus.
    BusScriptLink(int& argc, char** argv, const std::string& applicationId);
    ~BusScriptLink() override;
    BusScriptLink(const BusScriptLink&) = delete;
    BusScriptLink& operator=(const BusScriptLink&) = delete;

    os::ScriptReply Send(os::ScriptVerb verb, const os::ScriptMap& request) override;
    // Starts this executable without arguments, apart from this process (a session of its own,
    // none of our open files), and waits for it to take the name.
    bool StartProgram(std::string& failure) override;
    // Sends the started copy SIGTERM, which it takes as its tray's "Konec".
    void EndStartedProgram() override;

private:
    std::unique_ptr<QCoreApplication> app_;
    std::string service_;
    std::string path_;
    int timeoutMs_;
    pid_t started_ = 0; // the copy StartProgram started
};

} // namespace qtbackend
