#include "app/AlarmEngine.h"

#include <exception>

#include "app/AlarmRepeat.h"
#include "app/DateTimeText.h"
#include "app/Postpone.h"
#include "app/LateAction.h"
#include "app/TrayHint.h"
#include "app/Warning.h"
#include "platform/os/DesktopNotices.h"
#include "platform/os/DiagnosticLog.h"
#include "platform/sysutils/Conversions.h"
#include "platform/sysutils/Clock.h"
#include "platform/vcl/MessageBox.h"

namespace tavenor {

using sysutils::Now;

void AlarmEngine::Tick()
{
    // The calendar comes first in every tick; a failure there (a name-day list without the day)
    // must not keep the alarm check and the hint from running.
    try {
        host_.RefreshCalendar();
    } catch (const std::exception&) {
    }

    FollowWallClock();
    if (record_.Armed && host_.Cancelled() == 0) {
        const TDateTime now = Now();
        if (now >= record_.AlarmAt && IsLatePowerAlarm(record_, now))
            WarnLatePowerAlarm(now);
        else if (now >= record_.AlarmAt)
            FireAlarm();
        // The warning test reads the clock afresh, not the firing test's reading.
        else if (Now() + record_.WarningLead >= record_.AlarmAt && record_.WarningPending)
            RaiseWarning();
    }

    UpdateTrayHint();
}

void AlarmEngine::FollowWallClock()
{
    const TDateTime jump = wallClock_.Read(Now(), sysutils::ElapsedClock::now());
    // An alarm put in place since the last tick without NoteArming (restored, or set directly)
    // took its instant from the wall clock as it is now.
    const bool armedSinceLastTick = record_.ArmedAt != seenArmedAt_;
    if (jump != 0 && record_.Armed && !record_.AtSetTime && !armedSinceLastTick) {
        record_.AlarmAt += jump;
        record_.ArmedAt += jump;
    }
    seenArmedAt_ = record_.ArmedAt;
}

void AlarmEngine::NoteArming()
{
    // A failed arming leaves the old alarm, which still has the jump to follow.
    if (record_.ArmedAt == seenArmedAt_)
        return;
    wallClock_.Read(Now(), sysutils::ElapsedClock::now());
    seenArmedAt_ = record_.ArmedAt;
}

void AlarmEngine::FireAlarm()
{
    host_.HideWarning();
    record_.Armed = false;
    host_.SetCancelItemVisible(false);
    // A repeating budík is armed again for its next occurrence before anything can wait or the
    // power goes, so that the close of a power action keeps it, and a nested tick meanwhile
    // finds it a day ahead.
    RearmRepeat();
    // Before anything can wait or the power goes: a fired alarm must not fire again after a crash.
    changes_.AlarmChanged(AlarmChange::Fired);
    if (!record_.AlarmSound.empty()) {
        try {
            host_.PlayAlarmSound(record_.AlarmSound);
        } catch (...) {
            host_.ShowMainBox("Nelze přehrát soubor " + record_.AlarmSound + "!", "Nelze přehrát soubor",
                              vcl::MB_ICONWARNING);
        }
    }
    switch (record_.Kind) {
    case atNotice:
        host_.ShowNotice(record_.AlarmMessage);
        break;
    case atLogOff:
    case atStandby:
    case atRestart:
    case atPowerOff:
    case atHibernate:
        host_.RunPowerAction(record_.Kind);
        break;
    default:
        // Only a saved record can hold another kind; it fires without an action.
        break;
    }
}

void AlarmEngine::RearmRepeat()
{
    if (!record_.Repeat.Repeats() || !record_.AtSetTime)
        return;
    record_.AlarmAt = NextOccurrence(record_.Repeat, Now());
    record_.Armed = true;
    record_.WarningPending = record_.Warns;
    host_.SetWarningLeadText(DateTimeText(record_.WarningLead));
    host_.SetCancelItemVisible(true);
}

PostponeOutcome AlarmEngine::Postpone(TDateTime by)
{
    if (!record_.Armed || host_.Cancelled() != 0)
        return PostponeOutcome::NothingArmed;
    const TDateTime now = Now();
    const PostponeOutcome allowed = CheckPostpone(record_.AlarmAt, by, now);
    if (allowed != PostponeOutcome::Postponed)
        return allowed;
    // A budík moves its instant on the wall clock; a minutka's instant follows the elapsed-time
    // clock from here on as before (FollowWallClock), so it counts on by the same duration.
    record_.AlarmAt += by;
    record_.WarningPending = WarnsAgainAfterPostpone(record_, now);
    // The warning open now counts down to the old instant; the new one comes with its own.
    host_.HideWarning();
    host_.SetWarningLeadText(DateTimeText(record_.WarningLead));
    changes_.AlarmChanged(AlarmChange::Postponed);
    return PostponeOutcome::Postponed;
}

void AlarmEngine::RaiseWarning()
{
    record_.WarningPending = false;
    os::Log("warning", "opened for the alarm at " + sysutils::DateTimeToStr(record_.AlarmAt));
    // The desktop's notice goes beside the dialog, for a user who cannot see the dialog (behind a
    // full-screen window). It lasts as long as the dialog's wait, however that ends.
    const std::string sentence = WarningSentence(record_.Kind).value_or(host_.WarningSentenceShown());
    // Its second action postpones the alarm, which also closes the dialog; its third asks and
    // cancels as the tray menu's "Zrušit alarm" does, for a desktop that draws it (a toast).
    const os::ScopedNotice notice({WarningNoticeSummary, WarningNoticeText(sentence, host_.WarningLeadText()),
                                   WarningNoticeAction, NoticePostponeLabel, [this] { Postpone(NoticePostponeBy); },
                                   WarningNoticeCancel, [this] { CancelFromTray(); }},
                                  [this] { host_.BringWarningToFront(); });
    host_.OpenWarning(record_);
}

void AlarmEngine::WarnLatePowerAlarm(TDateTime now)
{
    const TDateTime lead = LateWarningLead(record_.WarningLead);
    record_.AlarmAt = now + lead;
    // The saved alarm clock keeps the new instant, before the warning waits.
    changes_.AlarmChanged(AlarmChange::MovedLate);
    // A warning still open from before the sleep counts down from the wrong moment: it makes way
    // for the new one, which counts down from the full lead.
    host_.HideWarning();
    host_.SetWarningLeadText(DateTimeText(lead));
    RaiseWarning();
}

void AlarmEngine::UpdateTrayHint()
{
    host_.SetTrayHint(TrayHintText(record_.Armed, record_.AlarmAt, Now()));
}

void AlarmEngine::CancelFromTray()
{
    if (host_.ShowMainBox(CancelQuestion, CancelCaption, vcl::MB_ICONQUESTION | vcl::MB_YESNO) != vcl::IDYES)
        return;
    // Ticks go on while the question is open; an alarm that fired meanwhile cannot be cancelled,
    // and saying "Alarm byl zrušen." then would be untrue.
    if (!record_.Armed)
        return;
    Disarm();
    host_.ShowMainBox("Alarm byl zrušen.", CancelCaption, vcl::MB_ICONINFORMATION);
}

bool AlarmEngine::CancelByRequest()
{
    if (!record_.Armed || host_.Cancelled() != 0)
        return false;
    Disarm();
    return true;
}

void AlarmEngine::Disarm()
{
    record_.Armed = false;
    host_.SetCancelItemVisible(false);
    record_.WarningPending = false;
    record_.Repeat = {};
    host_.HideWarning();
    changes_.AlarmChanged(AlarmChange::Cancelled);
}

void AlarmEngine::Arm(const ArmingFields& fields, ArmingHost& arming)
{
    try {
        ArmAlarm(fields, record_, arming);
    } catch (...) {
        NoteArming();
        changes_.AlarmChanged(AlarmChange::Armed);
        throw;
    }
    NoteArming();
    changes_.AlarmChanged(AlarmChange::Armed);
}

bool AlarmEngine::CancelFromWarning(const std::function<int()>& ask)
{
    // The question waits in a box while ticks go on: the alarm may fire, or a new one be armed,
    // before the user answers. A Yes then concerns an alarm that is no longer there, and must not
    // cancel its successor.
    const TDateTime warnedAlarmAt = record_.AlarmAt;
    if (ask() != vcl::IDYES)
        return false;
    if (!record_.Armed || record_.AlarmAt != warnedAlarmAt)
        return true;
    host_.SetCancelled(1);
    host_.SetCancelItemVisible(false);
    changes_.AlarmChanged(AlarmChange::CancelledInWarning);
    return true;
}

} // namespace tavenor
