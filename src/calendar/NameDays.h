#pragma once

#include <string>

#include "platform/sysutils/DateTime.h"
#include "platform/vcl/StringList.h"

namespace tavenor {

// On four holidays the first show writes the holiday's name without "Dnes je ".
enum class NameDayForm { Tick, FirstShow };

// The 0-based entry of the name-day list for a day of a leap year; no check of the day against
// the month. A month outside 1 to 12 gives -1, an entry no list holds.
int NameDayIndex(int day, int month);

// The name-day line: the fixed text of the nine holidays, else "Svátek má " and the list's entry
// for the day. A list without that entry (a missing or short names.dat) gives an empty line.
std::string NameDayText(int day, int month, NameDayForm form, const vcl::TStringList& names);

// "pondělí  " and so on, by DayOfWeek (1 = Sunday).
std::string WeekdayPrefix(int dayOfWeek);

// The date line: the weekday's prefix and the date text.
std::string DateLine(sysutils::TDateTime now);

} // namespace tavenor
