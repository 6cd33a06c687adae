#pragma once

// TDateTime: whole days since 30 December 1899 plus the time of day as a fraction.
// Durations use the same type: one hour is 1/24, one second 1/86400.

namespace sysutils {

using TDateTime = double;

inline constexpr TDateTime OneHour = 1.0 / 24;
inline constexpr TDateTime OneMinute = 1.0 / 1440;
inline constexpr TDateTime OneSecond = 1.0 / 86400;
inline constexpr TDateTime OneMillisecond = 1.0 / 86400000;

struct CalendarDate {
    int year;
    int month; // 1..12
    int day;   // 1..31
};

struct TimeOfDay {
    int hour;
    int minute;
    int second;
    int millisecond;
};

bool IsLeapYear(int year);
// 0 for a month outside 1..12.
int DaysInMonth(int year, int month);

// Throws EConvertError when the date does not exist in the calendar (years 1 to 9999).
TDateTime EncodeDate(int year, int month, int day);
// Throws EConvertError when a part is out of range.
TDateTime EncodeTime(int hour, int minute, int second, int millisecond);

// The decoders round the value to whole milliseconds first; they throw EConvertError for a value
// that is not a number or lies outside 1.1.0001 to 31.12.9999.

// The calendar date of the value's day (the integer part truncated toward zero, as the
// original platform does; negative values count back from 30.12.1899).
CalendarDate DecodeDate(TDateTime value);
// The time of day of the absolute value, rounded to whole milliseconds.
TimeOfDay DecodeTime(TDateTime value);

// 1 = Sunday ... 7 = Saturday.
int DayOfWeek(TDateTime value);

} // namespace sysutils
