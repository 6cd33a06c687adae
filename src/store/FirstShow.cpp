/*
 * Runs the main window's setup in a fixed order until it has once completed, then sets the focus.
 */
#include "store/FirstShow.h"

namespace tavenor {

void RunShowSequence(vcl::TComponent& pendingFlag, FirstShowSteps& steps)
{
    if (pendingFlag.Tag() != 0) {
        steps.LoadNameDays();
        steps.RestoreSavedAlarm();
        int day = 0;
        int month = 0;
        steps.FillTimeAndDateFields(day, month);
        steps.LoadColour();
        // Uses the day and month FillTimeAndDateFields read, so it must follow it.
        steps.SetFirstShowNameDay(day, month);
        steps.BindApplicationEvents();
        steps.SyncColourList();
        pendingFlag.SetTag(0);
    }
    steps.FocusFirstField();
}

} // namespace tavenor
