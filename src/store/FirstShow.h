#pragma once

#include "platform/vcl/Component.h"

namespace tavenor {

// The steps of the main window's first show, in their order.
class FirstShowSteps {
public:
    virtual ~FirstShowSteps() = default;
    virtual void LoadNameDays() = 0;
    virtual void RestoreSavedAlarm() = 0;
    // Fills the time and date fields from the clock; gives the day and month it read.
    virtual void FillTimeAndDateFields(int& day, int& month) = 0;
    virtual void LoadColour() = 0;
    virtual void SetFirstShowNameDay(int day, int month) = 0;
    virtual void BindApplicationEvents() = 0;
    virtual void SyncColourList() = 0;
    virtual void FocusFirstField() = 0;
};

// Runs at every show of the main window. While the first show is pending (the Tag of `pendingFlag`, the
// "Konec" button, 2 from creation) the whole sequence runs; a failing step leaves it at once, with
// the flag still set, so the next show runs it again from the start. Once it has completed the
// flag is 0, and every show only moves the focus to the first field.
void RunShowSequence(vcl::TComponent& pendingFlag, FirstShowSteps& steps);

} // namespace tavenor
