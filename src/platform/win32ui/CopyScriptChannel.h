#pragma once

#include "platform/os/ScriptChannel.h"
#include "platform/win32ui/SingleCopy.h"

namespace win32ui {

// The scripts' channel of the session's first copy on Windows: requests come over the
// single-copy window (SingleCopy), encoded as os::EncodeScriptRequest has them, and are answered
// with the outcome by name and the answer's values (or the reason) as the text
// (os::EncodeScriptReply).
// Requests that come before the program serves the channel, or before its start-up has finished
// (vcl::TApplication::Started), are told it is starting, and the later start asks again, as are
// those that come while a box of the program is open; the answer never waits, as the single-copy
// window requires.
// Does not: announce changes of the alarm (on Windows nobody listens for them).
class CopyScriptChannel : public os::ScriptChannel {
public:
    explicit CopyScriptChannel(SingleCopy& copy);
    ~CopyScriptChannel() override;
    CopyScriptChannel(const CopyScriptChannel&) = delete;
    CopyScriptChannel& operator=(const CopyScriptChannel&) = delete;

    void Serve(os::ScriptServer* server) override;
    void HoldRequests(bool held) override;
    void AnnounceAlarm(const os::ScriptMap&) override {}

    // One request as the first copy takes it.
    CopyReply Answer(const CopyRequest& request);

private:
    SingleCopy& copy_;
    os::ScriptServer* server_ = nullptr;
    bool ended_ = false;
    bool held_ = false;
};

} // namespace win32ui
