#pragma once

#include <string>

#include "platform/sysutils/DateTime.h"

// The conversions with the program's fixed Czech format settings (never the OS locale):
// short date d.M.yyyy (date separator "."), long time H:mm:ss, date-time = date, blank, time.
// Failures throw EConvertError with the texts given at each function.

namespace sysutils {

inline constexpr char DateSeparator = '.';
inline constexpr char TimeSeparator = ':';

// "H:mm:ss" of the time of day of the absolute value, after rounding to whole milliseconds;
// −0.25 reads 6:00:00 and 0.99999999999 reads 0:00:00 of the next day.
std::string TimeToStr(TDateTime value);
// "d.M.yyyy" of the value's day.
std::string DateToStr(TDateTime value);
// DateToStr, a blank, TimeToStr. A value with no time of day gives the date alone.
std::string DateTimeToStr(TDateTime value);

// Hours, minutes and seconds of one or two digits each, separated by ":" (blanks before and
// after the whole text allowed). Fails with "'%s' is not a valid time" on a missing or empty part,
// a stray character, or hours above 23, minutes or seconds above 59. Reads back TimeToStr.
TDateTime StrToTime(const std::string& text);
// Day, month (1 or 2 digits each) and year (1 to 4 digits) joined by ".", blanks before and after
// the whole text allowed; reads back DateToStr.
// Fails with "'%s' is not a valid date" on a date the calendar does not have (29.2.2005).
TDateTime StrToDate(const std::string& text);
// Strict integer: leading blanks skipped, an optional sign, decimal digits or hexadecimal after
// "$", "x", "X", "0x" or "0X", nothing after the last digit, within 32 bits.
// Fails with "'%s' is not a valid integer value".
int StrToInt(const std::string& text);
// Like StrToInt, but gives false instead of throwing.
bool TryStrToInt(const std::string& text, int& value);

std::string IntToStr(long long value);

// The value of one hexadecimal digit (either case), or -1 for any other character.
int HexDigitValue(char c);

} // namespace sysutils
