#include "platform/sysutils/DateTime.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/sysutils/Exceptions.h"

namespace sysutils {

namespace {

constexpr std::int64_t MsPerDay = 86'400'000;

// Day numbers of 1.1.0001 and 31.12.9999, the ends of the calendar we decode.
constexpr std::int64_t FirstDay = -693'593;
constexpr std::int64_t LastDay = 2'958'465;

// Day 0 (30.12.1899) is 25,569 days before 1.1.1970, the epoch of the civil-date algorithm.
constexpr std::int64_t UnixEpochDay = 25'569;

// Rounds half to even, as the classic library's Round does, without depending on the
// floating-point environment's rounding mode.
double RoundHalfEven(double x)
{
    const double nearest = std::round(x); // halves away from zero
    if (std::fabs(x - std::trunc(x)) == 0.5)
        return 2.0 * std::round(x / 2.0);
    return nearest;
}

[[noreturn]] void ThrowOutsideCalendar(TDateTime value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.15g", value);
    throw EConvertError(std::string("Value ") + text +
                        " lies outside the calendar (1.1.0001 to 31.12.9999)");
}

// The value as whole milliseconds, split the classic way: the day truncated toward zero,
// the time of day taken from the absolute number of milliseconds.
struct SplitValue {
    std::int64_t day;
    std::int64_t msOfDay;
};

SplitValue Split(TDateTime value)
{
    // The first test also refuses NaN; the bound keeps the product well inside 64 bits.
    if (!(std::fabs(value) < 3.0e6))
        ThrowOutsideCalendar(value);
    const auto ms = static_cast<std::int64_t>(RoundHalfEven(value * static_cast<double>(MsPerDay)));
    const SplitValue split{ms / MsPerDay, (ms < 0 ? -ms : ms) % MsPerDay};
    if (split.day < FirstDay || split.day > LastDay)
        ThrowOutsideCalendar(value);
    return split;
}

// Days since 1.1.1970 of a proleptic Gregorian date (H. Hinnant's days_from_civil).
std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day)
{
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

// The inverse of DaysFromCivil.
CalendarDate CivilFromDays(std::int64_t days)
{
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned shiftedMonth = (5 * dayOfYear + 2) / 153;
    const unsigned day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
    const unsigned month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
    const std::int64_t year = static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0);
    return CalendarDate{static_cast<int>(year), static_cast<int>(month), static_cast<int>(day)};
}

} // namespace

bool IsLeapYear(int year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInMonth(int year, int month)
{
    static constexpr int monthLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    if (month == 2 && IsLeapYear(year))
        return 29;
    return monthLengths[month - 1];
}

TDateTime EncodeDate(int year, int month, int day)
{
    if (year < 1 || year > 9999 || day < 1 || day > DaysInMonth(year, month))
        throw EConvertError("Invalid argument to date encode");
    const std::int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    return static_cast<TDateTime>(days + UnixEpochDay);
}

TDateTime EncodeTime(int hour, int minute, int second, int millisecond)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
        millisecond < 0 || millisecond > 999)
        throw EConvertError("Invalid argument to time encode");
    const std::int64_t ms = ((hour * 60LL + minute) * 60 + second) * 1000 + millisecond;
    return static_cast<TDateTime>(ms) / static_cast<TDateTime>(MsPerDay);
}

CalendarDate DecodeDate(TDateTime value)
{
    return CivilFromDays(Split(value).day - UnixEpochDay);
}

TimeOfDay DecodeTime(TDateTime value)
{
    const std::int64_t ms = Split(value).msOfDay;
    return TimeOfDay{static_cast<int>(ms / 3'600'000), static_cast<int>(ms / 60'000 % 60),
                     static_cast<int>(ms / 1000 % 60), static_cast<int>(ms % 1000)};
}

int DayOfWeek(TDateTime value)
{
    // Day 0 (30.12.1899) was a Saturday, 7; days before it are negative, hence the floor modulo.
    const std::int64_t sinceSaturday = (Split(value).day % 7 + 7) % 7;
    return static_cast<int>((sinceSaturday + 6) % 7) + 1;
}

} // namespace sysutils
