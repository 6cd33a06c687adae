#include "app/AlarmKeeper.h"

#include <utility>

#include "app/MissedAlarmNotice.h"
#include "app/ScriptRequest.h"
#include "platform/os/DiagnosticLog.h"
#include "platform/sysutils/Conversions.h"
#include "platform/sysutils/Clock.h"
#include "platform/vcl/MessageBox.h"

namespace tavenor {

namespace {

using R = Reaction;

// What the tick shows follows at once, before the store, which may fail. The holds follow the
// store, since the start at login follows what the key now holds. Scripts hear of the change
// before the failed store's box, which waits for its OK.
constexpr Reaction EveryChange[] = {R::TickSoon, R::Store, R::FollowHolds, R::Announce, R::TellStoreFailure};
// A restore has read the key: nothing to store, and no script listens yet.
constexpr Reaction AfterRestore[] = {R::FollowHolds};

const char* ChangeName(AlarmChange change)
{
    switch (change) {
    case AlarmChange::Armed: return "armed";
    case AlarmChange::ArmingUndone: return "refused request taken back";
    case AlarmChange::Cancelled: return "cancelled";
    case AlarmChange::CancelledInWarning: return "cancelled in its warning";
    case AlarmChange::Fired: return "fired";
    case AlarmChange::MovedLate: return "found late, moved to warn first";
    case AlarmChange::Postponed: return "postponed";
    case AlarmChange::Restored: return "restore done";
    }
    return "changed";
}

// The alarm as the log names it: its kind, its action and its instant, never its message.
std::string LoggedAlarm(const AlarmRecord& record, int cancelled)
{
    if (record.ArmedAt == 0)
        return "none";
    const bool known = record.Kind >= atNotice && record.Kind <= atHibernate;
    return std::string(record.AtSetTime ? "budík" : "minutka") + " " + (known ? ActionWords[record.Kind] : "?") +
           " at " + sysutils::DateTimeToStr(record.AlarmAt) +
           (!record.Armed ? ", not armed" : cancelled != 0 ? ", cancelled" : ", armed");
}

} // namespace

std::span<const Reaction> ReactionsTo(AlarmChange change)
{
    switch (change) {
    case AlarmChange::Armed:
    case AlarmChange::ArmingUndone:
    case AlarmChange::Cancelled:
    case AlarmChange::CancelledInWarning:
    case AlarmChange::Fired:
    case AlarmChange::MovedLate:
    case AlarmChange::Postponed: return EveryChange;
    case AlarmChange::Restored: return AfterRestore;
    }
    return EveryChange;
}

AlarmKeeper::AlarmKeeper(AlarmHost& window, ArmingHost& arming)
    : window_(window), arming_(arming), registry_(std::make_unique<os::TRegistry>()), savedAlarm_(*registry_)
{
    postedBox_.SetSchedule([] { return vcl::TTimer::Delay(); }); // only when posted to
    postedBox_.SetOnTimer([this](vcl::TComponent*) {
        if (const std::optional<MirrorFailure> failure = std::exchange(postedFailure_, std::nullopt))
            TellStoreFailure(*failure);
    });
    postedBox_.Loaded();
    vcl::WatchOpenBoxes([this](bool open) {
        if (serving_)
            if (os::ScriptChannel* channel = os::CurrentScriptChannel())
                channel->HoldRequests(open);
    });
}

AlarmKeeper::~AlarmKeeper()
{
    vcl::WatchOpenBoxes({});
    if (serving_)
        if (os::ScriptChannel* channel = os::CurrentScriptChannel())
            channel->Serve(nullptr);
}

void AlarmKeeper::AlarmChanged(AlarmChange change)
{
    os::Log("alarm", std::string(ChangeName(change)) + (answering_ ? " by a script: " : ": ") +
                         LoggedAlarm(record_, window_.Cancelled()));
    std::optional<MirrorFailure> failure;
    for (const Reaction step : ReactionsTo(change)) {
        switch (step) {
        case Reaction::TickSoon: window_.TickSoon(); break;
        case Reaction::Store:
            failure = savedAlarm_.MirrorAlarm(record_, window_.Cancelled());
            if (const std::optional<MirrorFailure>& failed = savedAlarm_.LastMirrorFailure())
                os::Log("store", "failed: " + MirrorFailureSummary(*failed) + (failure ? " (told)" : " (told before)"));
            if (answering_)
                requestFailure_ = savedAlarm_.LastMirrorFailure();
            break;
        case Reaction::FollowHolds: FollowHolds(); break;
        case Reaction::Announce: desk_.Announce(); break;
        case Reaction::TellStoreFailure:
            if (!failure)
                break;
            // A script's caller must not wait on the user's OK: its box comes after the answer.
            if (answering_) {
                postedFailure_ = failure;
                postedBox_.TickSoon();
            } else {
                TellStoreFailure(*failure);
            }
            break;
        }
    }
}

void AlarmKeeper::TellStoreFailure(const MirrorFailure& failure)
{
    window_.ShowMainBox(MirrorFailureText(failure), MirrorFailureCaption, vcl::MB_ICONWARNING);
}

os::ScriptReply AlarmKeeper::Answer(os::ScriptVerb verb, const os::ScriptMap& request)
{
    requestFailure_.reset();
    answering_ = true;
    os::ScriptReply reply;
    try {
        reply = desk_.Answer(verb, request);
    } catch (...) {
        answering_ = false;
        throw;
    }
    answering_ = false;
    // The change stands; the caller hears that the saved alarm did not follow it.
    if (requestFailure_ && reply.outcome == os::ScriptReply::Outcome::Done && verb != os::ScriptVerb::Status)
        reply.values[answer_key::Neulozeno] = MirrorFailureSummary(*requestFailure_);
    return reply;
}

void AlarmKeeper::FollowHolds()
{
    safeguards_.Follow(
        SafeguardsFor(record_, window_.Cancelled(), savedAlarm_.KeepsPendingAlarm(), sysutils::Now()));
}

void AlarmKeeper::Restore(const std::function<void(const std::string&)>& setLeadText,
                          const std::string& dateSeparator)
{
    // Scripts' requests wait for this step, so that a restored alarm never replaces a requested
    // one.
    bool restored = false;
    try {
        restored = savedAlarm_.RestoreAlarm(record_, setLeadText);
    } catch (...) {
        OpenToScripts(dateSeparator);
        throw;
    }
    // A restored alarm can be cancelled from the tray as one armed in this run.
    if (restored)
        window_.SetCancelItemVisible(true);
    AlarmChanged(AlarmChange::Restored);
    OpenToScripts(dateSeparator);
    // A budík that came while the program did not run is told, never run late.
    if (const std::optional<SavedAlarm::Missed>& missed = savedAlarm_.MissedAtRestore())
        TellMissedAlarm(MissedAlarmText(*missed), [this](const std::string& text, const std::string& caption) {
            window_.ShowMainBox(text, caption, vcl::MB_ICONINFORMATION);
        });
}

void AlarmKeeper::OpenToScripts(const std::string& dateSeparator)
{
    desk_.Open(dateSeparator);
    if (serving_)
        return;
    serving_ = true;
    if (os::ScriptChannel* channel = os::CurrentScriptChannel()) {
        // A restore that failed in a box: the channel waits until it has closed.
        if (vcl::BoxesOpen())
            channel->HoldRequests(true);
        channel->Serve(this);
    }
}

SavedAlarm::StoreResult AlarmKeeper::StoreAtClose()
{
    const SavedAlarm::StoreResult result = savedAlarm_.StoreAlarm(record_, window_.Cancelled());
    os::Log("store", result == SavedAlarm::StoreResult::Stored ? "stored at the close: " + LoggedAlarm(record_, window_.Cancelled())
                                                                : std::string("at the close: the user's key cannot be opened"));
    FollowHolds();
    return result;
}

} // namespace tavenor
