#pragma once

#include <string>

#include "app/AlarmChanges.h"
#include "app/AlarmEngine.h"
#include "app/AlarmHost.h"
#include "app/AlarmRecord.h"
#include "app/Arming.h"
#include "platform/os/ScriptChannel.h"

namespace tavenor {

struct AttemptState;

// The running program's answers to scripts: arming runs the arming of "Aktivovat" (the same
// checks in the same order, the record, the tray menu, the hide to the tray, the saved alarm)
// with a refusal's reason handed back instead of shown in a box; cancelling disarms as the tray's
// "Zrušit alarm" does, without its question and box; the status reads the record.
// A request is whole in itself: a request without a warning arms without one, whatever lead an
// earlier arming left, a refused request leaves the program as it was, its armed alarm's message
// included, and an armed one closes the warning of the alarm it replaces.
// Does not: parse command lines, or know the channel the requests come over.
class ScriptDesk {
public:
    // `windows` is the main window as arming's host, `host` as the alarm engine's; `changes`
    // hears of what a refused request takes back.
    ScriptDesk(AlarmRecord& record, AlarmEngine& engine, AlarmHost& host, ArmingHost& windows, AlarmChanges& changes)
        : record_(record), engine_(engine), host_(host), windows_(windows), changes_(changes)
    {
    }
    ScriptDesk(const ScriptDesk&) = delete;
    ScriptDesk& operator=(const ScriptDesk&) = delete;

    // Takes requests from now on (the keeper brings them from the channel). The caller opens the
    // desk once the saved alarm has been restored, so that a restored alarm never replaces a
    // requested one. `dateSeparator` is the one arming uses.
    void Open(const std::string& dateSeparator);
    bool IsOpen() const { return open_; }
    // The alarm has changed: tells the channel's listeners.
    void Announce();

    os::ScriptReply Answer(os::ScriptVerb verb, const os::ScriptMap& request);

private:
    os::ScriptReply Arm(const os::ScriptMap& request);
    os::ScriptReply Cancel();
    os::ScriptReply Status();
    os::ScriptMap StatusNow() const;
    os::ScriptReply Postpone(const os::ScriptMap& request);
    void PutBack(const AttemptState& before);

    AlarmRecord& record_;
    AlarmEngine& engine_;
    AlarmHost& host_;
    ArmingHost& windows_;
    AlarmChanges& changes_;
    std::string dateSeparator_;
    bool open_ = false;
    bool arming_ = false;
};

} // namespace tavenor
