#include "app/ScriptDesk.h"

#include <exception>
#include <optional>

#include "app/AlarmSafeguards.h"
#include "app/Postpone.h"
#include "app/RefusalReason.h"
#include "app/ScriptRequest.h"
#include "platform/os/WakeTimer.h"
#include "platform/sysutils/Clock.h"
#include "platform/sysutils/Exceptions.h"

namespace tavenor {

// What an attempt changes in the record before its checks are over.
struct AttemptState {
    explicit AttemptState(const AlarmRecord& r)
        : message(r.AlarmMessage), newAlarmAt(r.NewAlarmAt), newWarningLead(r.NewWarningLead),
          warningPending(r.WarningPending)
    {
    }
    // Gives whether anything had changed.
    bool PutBack(AlarmRecord& r) const
    {
        const bool changed = r.AlarmMessage != message || r.NewAlarmAt != newAlarmAt ||
                             r.NewWarningLead != newWarningLead || r.WarningPending != warningPending;
        r.AlarmMessage = message;
        r.NewAlarmAt = newAlarmAt;
        r.NewWarningLead = newWarningLead;
        r.WarningPending = warningPending;
        return changed;
    }
    std::string message;
    sysutils::TDateTime newAlarmAt, newWarningLead;
    bool warningPending;
};

namespace {

// The main window as arming's host, with the box of a refusal caught instead of shown.
class RefusalCatcher : public ArmingHost {
public:
    explicit RefusalCatcher(ArmingHost& windows) : windows_(windows) {}

    void ShowArmingBox(const std::string& text, const std::string&) override { refusal = text; }
    void SetWarningLeadText(const std::string& text) override { windows_.SetWarningLeadText(text); }
    void SetCancelItemVisible(bool visible) override
    {
        committed = true; // the first step outside the record of an arming that goes through
        windows_.SetCancelItemVisible(visible);
    }
    void SetCancelled(int cancelled) override { windows_.SetCancelled(cancelled); }
    void ShowRestoreItem() override { windows_.ShowRestoreItem(); }
    void HideMainFormToTray() override { windows_.HideMainFormToTray(); }
    void ShowArmedFields(const ArmingFields& fields) override { windows_.ShowArmedFields(fields); }

    std::optional<std::string> refusal;
    bool committed = false;

private:
    ArmingHost& windows_;
};

os::ScriptReply Refused(const std::string& reason)
{
    os::ScriptReply reply;
    reply.outcome = os::ScriptReply::Outcome::Refused;
    reply.text = reason;
    return reply;
}

os::ScriptReply Done(os::ScriptMap values)
{
    os::ScriptReply reply;
    reply.values = std::move(values);
    return reply;
}

// The default report's text of a failure: its message with a closing full stop.
std::string FailureText(const std::exception& failure)
{
    std::string text = failure.what();
    if (text.empty() || text.back() != '.')
        text += '.';
    return text;
}

} // namespace

void ScriptDesk::Open(const std::string& dateSeparator)
{
    dateSeparator_ = dateSeparator;
    open_ = true;
}

void ScriptDesk::Announce()
{
    if (!open_ || arming_)
        return;
    if (os::ScriptChannel* channel = os::CurrentScriptChannel())
        channel->AnnounceAlarm(StatusNow());
}

os::ScriptReply ScriptDesk::Answer(os::ScriptVerb verb, const os::ScriptMap& request)
{
    switch (verb) {
    case os::ScriptVerb::Arm: return Arm(request);
    case os::ScriptVerb::Cancel: return Cancel();
    case os::ScriptVerb::Status: return Status();
    case os::ScriptVerb::Postpone: return Postpone(request);
    }
    return Status();
}

os::ScriptReply ScriptDesk::Arm(const os::ScriptMap& request)
{
    std::string fault;
    const std::optional<ArmRequest> wanted = ReadArmRequest(request, fault);
    if (!wanted) {
        os::ScriptReply reply;
        reply.outcome = os::ScriptReply::Outcome::Invalid;
        reply.text = fault;
        return reply;
    }

    const AttemptState before(record_);
    if (!wanted->warn) {
        record_.NewWarningLead = 0;
        record_.WarningPending = false;
    }
    RefusalCatcher catcher(windows_);
    // Listeners hear of the outcome once, and of a refusal not at all: the steps on the way
    // (arming's own save, the save that takes a refused attempt back) are not news.
    struct Quiet {
        explicit Quiet(bool& flag) : flag_(flag) { flag_ = true; }
        ~Quiet() { flag_ = false; }
        bool& flag_;
    } quiet(arming_);
    const ArmingFields fields = FieldsForRequest(*wanted, sysutils::Now(), dateSeparator_);
    try {
        engine_.Arm(fields, catcher);
    } catch (const sysutils::EConvertError&) {
        // The one conversion arming leaves unguarded that a request reaches: a day the calendar
        // does not have (29.2. of a common year).
        PutBack(before);
        const char* const badDate = "Špatně zadané datum alarmu!";
        return Refused(RefusalText(badDate, RefusalReason(fields, badDate, true, sysutils::Now())));
    } catch (const std::exception& failure) {
        // A step after the arming itself (the tray item's glyph): the alarm stays armed, as
        // after "Aktivovat", and the caller hears what failed.
        if (!catcher.committed) {
            PutBack(before);
        } else {
            arming_ = false;
            Announce();
        }
        return Refused(FailureText(failure));
    }
    if (catcher.refusal) {
        PutBack(before);
        return Refused(RefusalText(*catcher.refusal, RefusalReason(fields, *catcher.refusal, false, sysutils::Now())));
    }
    // A warning still open counts down to the alarm this one has replaced. (The window's own
    // arming cannot come while that dialog waits: the dialog is modal.)
    host_.HideWarning();
    windows_.ShowArmedFields(fields);
    arming_ = false;
    Announce();
    return Status();
}

void ScriptDesk::PutBack(const AttemptState& before)
{
    // The saved alarm has followed the attempt's changes (arming's last step): it follows them back.
    if (before.PutBack(record_))
        changes_.AlarmChanged(AlarmChange::ArmingUndone);
}

os::ScriptReply ScriptDesk::Cancel()
{
    os::ScriptMap values;
    values[answer_key::Zruseno] = engine_.CancelByRequest();
    return Done(std::move(values));
}

os::ScriptReply ScriptDesk::Postpone(const os::ScriptMap& request)
{
    const auto by = request.find(request_key::Odlozit);
    const std::string* text = by == request.end() ? nullptr : std::get_if<std::string>(&by->second);
    const std::optional<sysutils::TDateTime> duration = text ? ReadPostponeDuration(*text) : std::nullopt;
    if (!duration || request.size() != 1) {
        os::ScriptReply reply;
        reply.outcome = os::ScriptReply::Outcome::Invalid;
        reply.text = "neplatné trvání u --odlozit (zadejte H:MM:SS, MM:SS nebo kladné číslo s jednotkou s, m, h nebo d)";
        return reply;
    }
    const PostponeOutcome outcome = engine_.Postpone(*duration);
    if (outcome != PostponeOutcome::Postponed)
        return Refused(PostponeRefusalText(outcome));
    return Status();
}

os::ScriptReply ScriptDesk::Status()
{
    return Done(StatusNow());
}

os::ScriptMap ScriptDesk::StatusNow() const
{
    const sysutils::TDateTime now = sysutils::Now();
    os::ScriptMap status = AlarmStatus(record_, host_.Cancelled(), now);
    // A budík that wakes the computer says whether the wake is set, or why not.
    const os::WakeTimer* timer = os::Installed<os::WakeTimer>();
    if (timer && StatusArmed(status) && SafeguardsFor(record_, host_.Cancelled(), false, now).wakeAt)
        if (const char* word = WakeStatusWord(timer->Status()))
            status[answer_key::Probuzeni] = std::string(word);
    return status;
}

} // namespace tavenor
