#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/sysutils/DateTime.h"

namespace tavenor {

// A budík that comes again: on which weekdays, and at which local time of day. The one alarm the
// program keeps is armed again for its next occurrence when it comes; the time of day stays the
// same local time across a daylight-saving change (the wall clock is local time).
// Does not: arm, or read the clock; the engine does, with these rules.
struct AlarmRepeat {
    // A bit per weekday, Monday the lowest (RepeatDay); 0: the alarm does not repeat.
    std::uint8_t days = 0;
    // The local time of day of every occurrence, in whole seconds after midnight. A postponed or
    // late occurrence moves only its own instant, never this.
    std::int32_t secondOfDay = 0;

    bool Repeats() const { return days != 0; }
    bool operator==(const AlarmRepeat&) const = default;
};

enum RepeatDay : std::uint8_t {
    rdMonday = 1,
    rdTuesday = 2,
    rdWednesday = 4,
    rdThursday = 8,
    rdFriday = 16,
    rdSaturday = 32,
    rdSunday = 64,
};
inline constexpr std::uint8_t EveryDay = 0x7f;
inline constexpr std::uint8_t WorkingDays = rdMonday | rdTuesday | rdWednesday | rdThursday | rdFriday;
inline constexpr std::uint8_t Weekend = rdSaturday | rdSunday;

// The words of --opakovat: "denne", "pracovni-dny", "vikend", or a list of weekdays
// "po,ut,st,ct,pa,so,ne" (in any order, each once). Nothing for any other text.
std::optional<std::uint8_t> ReadRepeatDays(const std::string& text);
// The word a request would give for the days: the three names where they fit, else the list in
// the week's order ("po,st,pa").
std::string RepeatDaysWord(std::uint8_t days);
// What a user reads after "Opakuje se: ": "každý den", "každý pracovní den", "každou sobotu a
// neděli", or the days named ("v pondělí, ve středu a v pátek").
std::string RepeatDaysText(std::uint8_t days);

// The day's bit of the weekday of `day`.
std::uint8_t RepeatDayOf(sysutils::TDateTime day);

// The occurrence on the day of `day` (its time of day is ignored).
sysutils::TDateTime OccurrenceOn(const AlarmRepeat& repeat, sysutils::TDateTime day);
// The first occurrence later than `after`. Where the day's time does not exist in local time
// (02:30 on the spring change), the wall clock passes it and the alarm comes at the first
// instant after it.
sysutils::TDateTime NextOccurrence(const AlarmRepeat& repeat, sysutils::TDateTime after);
// The first occurrence on the day of `fromDay` or later that is not earlier than `notBefore`.
sysutils::TDateTime FirstOccurrence(const AlarmRepeat& repeat, sysutils::TDateTime fromDay,
                                    sysutils::TDateTime notBefore);

// The occurrences from `first` (one itself) up to `now` and not later: those a program that did
// not run has missed. At most `most` are listed; `count` gets how many there were.
std::vector<sysutils::TDateTime> MissedOccurrences(const AlarmRepeat& repeat, sysutils::TDateTime first,
                                                   sysutils::TDateTime now, std::size_t most, std::size_t& count);

} // namespace tavenor
