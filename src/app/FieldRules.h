#pragma once

#include <string>

namespace tavenor {

// The rules of the main window's number fields, free of any widget: a handler reads its field and
// spin, asks a rule, and writes back what the rule answers. Does not read or write a control, and
// does not convert text: the handlers keep the conversions and their failures.

// A spin's range. For the time and date fields it runs one step beyond the valid values at both
// ends (hours -1..24 for 0..23); the lead's runs from 0 to one above its highest value.
struct SpinRange {
    int min = 0;
    int max = 0;
};

// The wrap rule of the time, date and lead fields and of their spins: a value at either outer
// step turns into the valid value at the other end (the top step gives min + 1, the bottom step
// max - 1); any other value stays as it is.
int WrapOuterStep(int value, SpinRange range);

// The lead's unit: the item index of the unit list. A list with no item picked gives -1, which
// is none of them.
enum LeadUnit : int {
    luSeconds = 0,
    luMinutes = 1,
    luHours = 2,
};

// The highest lead a unit allows: 23 hours, else 59 (seconds, minutes, or no unit picked).
int HighestLead(int unit);

// The Max of the lead's spin for a unit: one step above the highest lead, so that the wrap rule
// turns it into 1.
int LeadSpinMax(int unit);

// Minutes and seconds as the fields show them: a "0" before a value below 10 ("07", "42").
std::string TwoDigits(int value);

} // namespace tavenor
