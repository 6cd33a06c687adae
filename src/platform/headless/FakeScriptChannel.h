#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/os/ScriptChannel.h"
#include "platform/sysutils/Clock.h"

namespace headless {

// Both ends of the script channel in one object, for tests: the program in the test serves it
// as it would the session bus, and a test sends requests through it as a later start of the
// program does. A request sent while nobody serves finds no copy, as on a session where the
// program does not run; StartProgram runs what the test gave it in place of starting one. A
// request that changes the alarm, sent while the program holds requests (a box is open), is
// answered that the program is starting, as the single-copy channel answers, and is not carried
// out.
class FakeScriptChannel : public os::ScriptChannel, public os::ScriptLink {
public:
    // os::ScriptChannel
    void Serve(os::ScriptServer* server) override { server_ = server; }
    void HoldRequests(bool held) override { held_ = held; }
    void AnnounceAlarm(const os::ScriptMap& status) override
    {
        announced.push_back(status);
        announcedAt.push_back(sysutils::Now());
    }

    // os::ScriptLink
    os::ScriptReply Send(os::ScriptVerb verb, const os::ScriptMap& request) override;
    bool StartProgram(std::string& failure) override;
    void EndStartedProgram() override;

    bool Served() const { return server_ != nullptr; }
    bool Held() const { return held_; }

    // What the program announced, oldest first.
    std::vector<os::ScriptMap> announced;
    // The wall clock at each announcement.
    std::vector<sysutils::TDateTime> announcedAt;
    // Stands in for starting the program; gives false (with `failure` set) when it did not come
    // up. Unset: the start fails.
    std::function<bool(std::string& failure)> startProgram;
    int startsAsked = 0;
    // Stands in for ending the started program; unset: nothing happens.
    std::function<void()> endProgram;
    int endsAsked = 0;

private:
    os::ScriptServer* server_ = nullptr;
    bool held_ = false;
};

} // namespace headless
