#pragma once

#include <string>

#include "app/AlarmRecord.h"

namespace tavenor {

// What the alarm engine and the alarm's keeper need of the windows. The main window implements
// it; tests can fake it.
class AlarmHost {
public:
    virtual ~AlarmHost() = default;

    // The clock, the date line and the name-day line.
    virtual void RefreshCalendar() = 0;
    // A modal box owned by the main window; returns the button's ID.
    virtual int ShowMainBox(const std::string& text, const std::string& caption, unsigned flags) = 0;
    // The tray menu's "Zrušit alarm" item.
    virtual void SetCancelItemVisible(bool visible) = 0;
    // The main window's player: FileName := path, Open, Play. Throws when the sound cannot start.
    virtual void PlayAlarmSound(const std::string& path) = 0;
    // The message dialog with `message` as its whole text, shown without waiting.
    virtual void ShowNotice(const std::string& message) = 0;
    virtual void RunPowerAction(std::int32_t kind) = 0;
    // Opens the warning dialog for the record and waits until it closes.
    virtual void OpenWarning(const AlarmRecord& record) = 0;
    // The warning dialog's hidden lead text, from which its countdown starts.
    virtual void SetWarningLeadText(const std::string& text) = 0;
    // The warning dialog's lead text, and its sentence as it reads now (what it keeps for a kind
    // that has none of its own).
    virtual std::string WarningLeadText() = 0;
    virtual std::string WarningSentenceShown() = 0;
    // Brings the open warning dialog to the front; nothing when it is not showing.
    virtual void BringWarningToFront() = 0;
    // Hides the warning dialog without a result; nothing when it is not showing.
    virtual void HideWarning() = 0;
    virtual void SetTrayHint(const std::string& hint) = 0;

    // What the main window's tick shows and when it next comes are to follow the alarm at once.
    virtual void TickSoon() = 0;

    // `Cancelled`, kept in the main window's Tag.
    virtual int Cancelled() = 0;
    virtual void SetCancelled(int cancelled) = 0;
};

} // namespace tavenor
