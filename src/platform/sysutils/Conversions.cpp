/*
 * Turns dates, times and integers into text and back. Formatting lets DecodeDate and DecodeTime
 * split the value and joins the numbers with the separators; parsing trims blanks, cuts the text
 * at the separator, reads each part as plain digits and checks the ranges before it computes a
 * value. The helpers signal failure with -1 and TryStrToInt with false, which the throwing
 * functions turn into an EConvertError that quotes the text as the caller passed it.
 */
#include "platform/sysutils/Conversions.h"

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/sysutils/Exceptions.h"

namespace sysutils {

namespace {

std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

// Empty parts are kept: "1::2" gives three parts with an empty middle one, so the callers' count
// of three and ReadDigits together catch missing and surplus parts. The parts are views into the
// given text and must not outlive it.
std::vector<std::string_view> SplitAt(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos)
            return parts;
        text.remove_prefix(at + 1);
    }
}

// A run of 1 to maxDigits decimal digits and nothing else; gives -1 otherwise.
int ReadDigits(std::string_view part, std::size_t maxDigits)
{
    // The length limit also keeps the sum below from overflowing an int.
    if (part.empty() || part.size() > maxDigits)
        return -1;
    int value = 0;
    for (char c : part) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Needs a value from 0 to 99: 7 gives "07", while 100 would give a first character past '9'.
std::string TwoDigits(int value)
{
    return std::string{static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
}

} // namespace

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string TimeToStr(TDateTime value)
{
    // DecodeTime rounds to whole milliseconds first, so 1.5 s reads 0:00:01 and
    // 0.99999999999 reads 0:00:00; the milliseconds themselves are not written.
    const TimeOfDay time = DecodeTime(value);
    return std::to_string(time.hour) + TimeSeparator + TwoDigits(time.minute) + TimeSeparator +
           TwoDigits(time.second);
}

std::string DateToStr(TDateTime value)
{
    const CalendarDate date = DecodeDate(value);
    std::string year = std::to_string(date.year);
    // DecodeDate yields years 1 to 9999, so this unsigned subtraction cannot wrap: year 987 gets
    // one zero.
    year.insert(0, 4 - year.size(), '0'); // the year always has four digits: the separator sits before them
    return std::to_string(date.day) + DateSeparator + std::to_string(date.month) + DateSeparator + year;
}

std::string DateTimeToStr(TDateTime value)
{
    // As in the classic library, the time is left out when hours, minutes and seconds are all
    // zero; milliseconds alone do not count.
    const TimeOfDay time = DecodeTime(value);
    if (time.hour == 0 && time.minute == 0 && time.second == 0)
        return DateToStr(value);
    // Both halves round the same value in the same way, so a time that rounds up to midnight moves
    // the date on as well.
    return DateToStr(value) + ' ' + TimeToStr(value);
}

TDateTime StrToTime(const std::string& text)
{
    const std::vector<std::string_view> parts = SplitAt(TrimBlanks(text), TimeSeparator);
    if (parts.size() == 3) {
        const int hours = ReadDigits(parts[0], 2);
        const int minutes = ReadDigits(parts[1], 2);
        const int seconds = ReadDigits(parts[2], 2);
        // The lower bounds catch the -1 of ReadDigits. "6:30:00" gives 6/24 + 30/1440, about
        // 0.2708; the tiny error of the sum vanishes when DecodeTime rounds to milliseconds.
        if (hours >= 0 && hours <= 23 && minutes >= 0 && minutes <= 59 && seconds >= 0 && seconds <= 59)
            return hours / 24.0 + minutes / 1440.0 + seconds / 86400.0;
    }
    throw EConvertError("'" + text + "' is not a valid time");
}

TDateTime StrToDate(const std::string& text)
{
    const std::vector<std::string_view> parts = SplitAt(TrimBlanks(text), DateSeparator);
    if (parts.size() == 3) {
        const int day = ReadDigits(parts[0], 2);
        const int month = ReadDigits(parts[1], 2);
        const int year = ReadDigits(parts[2], 4);
        // These checks come before EncodeDate so that a bad date fails with the message quoting
        // the text, not with EncodeDate's own. Years are taken literally: "1.1.05" is in year 5.
        if (year >= 1 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month))
            return EncodeDate(year, month, day);
    }
    throw EConvertError("'" + text + "' is not a valid date");
}

// The caller's value is written only on success; every failing path leaves it as it was.
bool TryStrToInt(const std::string& text, int& value)
{
    std::size_t at = 0;
    const std::size_t end = text.size();
    while (at < end && text[at] == ' ')
        ++at;

    bool negative = false;
    if (at < end && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }

    bool hex = false;
    // The sign has been read by now, so it stands before the prefix: "-$10" is -16.
    if (at < end && (text[at] == '$' || text[at] == 'x' || text[at] == 'X')) {
        hex = true;
        ++at;
    } else if (at + 1 < end && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X')) {
        hex = true;
        at += 2;
    }
    // Refuses an empty text, a lone sign and a bare prefix such as "0x", which would otherwise
    // pass the loop untouched and read as 0.
    if (at == end)
        return false;

    // Hexadecimal takes any 32-bit pattern (so $FFFFFFFF is -1, as in the classic library);
    // decimal must fit a signed 32-bit integer.
    const std::uint64_t limit = hex ? 0xFFFF'FFFFu : (negative ? 2'147'483'648u : 2'147'483'647u);
    std::uint64_t magnitude = 0;
    for (; at < end; ++at) {
        const int digit = hex ? HexDigitValue(text[at]) : (text[at] >= '0' && text[at] <= '9' ? text[at] - '0' : -1);
        if (digit < 0)
            return false;
        magnitude = magnitude * (hex ? 16 : 10) + static_cast<std::uint64_t>(digit);
        // Testing after each digit keeps the magnitude within 32 bits before the next
        // multiplication, so the 64-bit sum cannot wrap however long the text is.
        if (magnitude > limit)
            return false;
    }

    // Unsigned arithmetic wraps where the classic library's 32-bit register did.
    const auto bits = static_cast<std::uint32_t>(magnitude);
    // For "-2147483648" the magnitude 2^31 negates to the same bit pattern, which is the lowest
    // int; negating it as a signed int would overflow.
    value = static_cast<std::int32_t>(negative ? 0u - bits : bits);
    return true;
}

int StrToInt(const std::string& text)
{
    int value = 0;
    if (!TryStrToInt(text, value))
        throw EConvertError("'" + text + "' is not a valid integer value");
    return value;
}

std::string IntToStr(long long value)
{
    return std::to_string(value);
}

} // namespace sysutils
