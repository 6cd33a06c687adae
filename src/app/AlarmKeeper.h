#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "app/AlarmChanges.h"
#include "app/AlarmEngine.h"
#include "app/AlarmHost.h"
#include "app/AlarmRecord.h"
#include "app/AlarmSafeguards.h"
#include "app/Arming.h"
#include "app/ScriptDesk.h"
#include "platform/os/Registry.h"
#include "platform/os/ScriptChannel.h"
#include "platform/vcl/Timer.h"
#include "store/MirrorFailure.h"
#include "store/SavedAlarm.h"

namespace tavenor {

// One step of the keeper's reaction to a change of the alarm.
enum class Reaction {
    TickSoon,         // the main window's tick shows the change at once (the hint, also hidden)
    Store,            // the saved alarm follows the record, so that a crash neither loses nor revives one
    FollowHolds,      // sleep, wake and the start at login follow the alarm and the saved alarm
    Announce,         // the scripts' listeners hear the alarm's new state
    TellStoreFailure, // the box that says the store failed, after the announcement
};

// The reactions to each change, in their order.
std::span<const Reaction> ReactionsTo(AlarmChange change);

// The keeper of the one alarm: owns the record, the engine that fires and cancels it, the desk
// that answers scripts, the saved alarm with its registry accessor, and the system's holds; and
// runs, in one fixed order per change, what must follow a change of the alarm.
// Scripts' requests come to the keeper over the installed channel and are answered before any
// box the change brings opens: the box waits for the loop. No request is answered inside a box:
// while one is open the channel holds them.
// Does not: show a window or read a control. What it needs of the windows (the tick, the boxes,
// the tray items, the warning dialog) goes through AlarmHost and ArmingHost, which the main window
// implements and a test can fake.
class AlarmKeeper : private AlarmChanges, private os::ScriptServer {
public:
    // The registry accessor is made over the installed registry store (the hive file by default).
    AlarmKeeper(AlarmHost& window, ArmingHost& arming);
    ~AlarmKeeper() override;
    AlarmKeeper(const AlarmKeeper&) = delete;
    AlarmKeeper& operator=(const AlarmKeeper&) = delete;

    AlarmRecord& Record() { return record_; }
    AlarmEngine& Engine() { return engine_; }
    ScriptDesk& Desk() { return desk_; }

    // The first show's restore: reads the saved alarm (at most once per run), shows the tray's
    // cancel item for a restored alarm, lets the holds follow, and then lets scripts in, also
    // when the restore throws, so that their requests do not wait for ever. `setLeadText` gets
    // the warning dialog's lead text; `dateSeparator` is the one arming uses.
    void Restore(const std::function<void(const std::string&)>& setLeadText, const std::string& dateSeparator);
    // "Aktivovat" with the window's fields.
    void ArmFromWindow(const ArmingFields& fields) { engine_.Arm(fields, arming_); }
    // The close: stores the alarm as it stands and lets the holds follow the saved alarm.
    SavedAlarm::StoreResult StoreAtClose();

private:
    void AlarmChanged(AlarmChange change) override;
    os::ScriptReply Answer(os::ScriptVerb verb, const os::ScriptMap& request) override;
    void FollowHolds();
    void TellStoreFailure(const MirrorFailure& failure);
    void OpenToScripts(const std::string& dateSeparator);

    AlarmHost& window_;
    ArmingHost& arming_;
    AlarmRecord record_;
    AlarmEngine engine_{record_, window_, *this};
    ScriptDesk desk_{record_, engine_, window_, arming_, *this};
    std::unique_ptr<os::TRegistry> registry_;
    SavedAlarm savedAlarm_;
    bool serving_ = false;
    // While a script's request is answered: what its changes could not store, for the answer.
    bool answering_ = false;
    std::optional<MirrorFailure> requestFailure_;
    // The failed store's box of a request, shown from the loop once the answer has gone.
    std::optional<MirrorFailure> postedFailure_;
    vcl::TTimer postedBox_{nullptr};
    // Last, so that it lets go of the system's holds first when the keeper goes.
    AlarmSafeguards safeguards_;
};

} // namespace tavenor
