#include "app/RefusalReason.h"

#include <cmath>

#include "app/DateTimeText.h"
#include "app/FieldRules.h"
#include "platform/sysutils/Conversions.h"
#include "platform/sysutils/Exceptions.h"

namespace tavenor {

namespace {

using sysutils::IntToStr;
using sysutils::TDateTime;

const char* const MonthNames[] = {"leden", "únor",  "březen", "duben",    "květen",   "červen",
                                  "červenec", "srpen", "září",   "říjen", "listopad", "prosinec"};

int Number(const std::string& text)
{
    int value = 0;
    sysutils::TryStrToInt(text, value);
    return value;
}

// "16:00", or "16:00:30" with seconds, as a user gives --budik.
std::string ShortTime(const ArmingFields& f)
{
    std::string text = IntToStr(Number(f.hours)) + ":" + TwoDigits(Number(f.minutes));
    if (Number(f.seconds) != 0)
        text += ":" + TwoDigits(Number(f.seconds));
    return text;
}

std::string ShortTimeOf(TDateTime at)
{
    const sysutils::TimeOfDay time = sysutils::DecodeTime(at);
    std::string text = IntToStr(time.hour) + ":" + TwoDigits(time.minute);
    if (time.second != 0)
        text += ":" + TwoDigits(time.second);
    return text;
}

std::string OutOfRange(const char* what, int value, int lowest, int highest)
{
    return std::string(what) + " " + IntToStr(value) + " neexistuje (" + IntToStr(lowest) + " až " +
           IntToStr(highest) + ")";
}

TDateTime LeadOf(const ArmingFields& f)
{
    const int n = Number(f.lead);
    switch (f.leadUnit) {
    case luSeconds: return n * sysutils::OneSecond;
    case luMinutes: return n * sysutils::OneMinute;
    case luHours: return n * sysutils::OneHour;
    default: return 0;
    }
}

const char* UnitWord(int unit)
{
    switch (unit) {
    case luSeconds: return "sekund";
    case luMinutes: return "minut";
    default: return "hodin";
    }
}

std::string TimeReason(const ArmingFields& f)
{
    const int h = Number(f.hours), m = Number(f.minutes), s = Number(f.seconds);
    if (f.mode == amTimer && (h > 23 || m > 59 || s > 59))
        return "minutka trvá nejvýše 23:59:59";
    if (h > 23 || h < 0)
        return OutOfRange("hodina", h, 0, 23);
    if (m > 59 || m < 0)
        return OutOfRange("minuta", m, 0, 59);
    if (s > 59 || s < 0)
        return OutOfRange("sekunda", s, 0, 59);
    return {};
}

std::string DateReason(const ArmingFields& f)
{
    const int d = Number(f.day), mo = Number(f.month), y = Number(f.year);
    if (d > 31 || d < 1)
        return OutOfRange("den", d, 1, 31);
    if (mo > 12 || mo < 1)
        return OutOfRange("měsíc", mo, 1, 12);
    if (y > 2100 || y < 2004)
        return "rok " + IntToStr(y) + " je mimo rozsah 2004 až 2100";
    if (mo == 2 && d > 29)
        return "únor má nejvýše 29 dní";
    if ((mo == 4 || mo == 6 || mo == 9 || mo == 11) && d > 30)
        return std::string(MonthNames[mo - 1]) + " má jen 30 dní";
    return {};
}

} // namespace

std::string RefusalReason(const ArmingFields& f, const std::string& box, bool conversionFailed, TDateTime now)
{
    if (const std::string time = TimeReason(f); !time.empty())
        return time;
    if (f.mode == amClock)
        if (const std::string date = DateReason(f); !date.empty())
            return date;
    const std::string dateText = IntToStr(Number(f.day)) + "." + IntToStr(Number(f.month)) + "." + f.year;
    if (conversionFailed)
        return dateText + " neexistuje, rok " + f.year + " není přestupný";
    if (f.warn && (Number(f.lead) > HighestLead(f.leadUnit) || Number(f.lead) < 0))
        return std::string("upozornit lze nejvýše ") + IntToStr(HighestLead(f.leadUnit)) + " " + UnitWord(f.leadUnit) +
               " předem";

    const TDateTime time = (Number(f.hours) * 3600 + Number(f.minutes) * 60 + Number(f.seconds)) * sysutils::OneSecond;
    const TDateTime lead = f.warn ? LeadOf(f) : 0;
    if (f.mode == amTimer)
        return "upozornění " + DateTimeText(lead) + " předem je delší než minutka " + DateTimeText(time);

    TDateTime day = 0;
    try {
        day = sysutils::StrToDate(dateText);
    } catch (const sysutils::EConvertError&) {
        return {};
    }
    const TDateTime at = day + time;
    const TDateTime today = std::floor(now);
    if (at < now) {
        if (day == today)
            return ShortTime(f) + " dnes už bylo; zítra je --datum " + sysutils::DateToStr(today + 1);
        return dateText + " " + ShortTime(f) + " už bylo";
    }
    // The warning's instant lies before the present: the lead is too long, or one an earlier
    // arming in the window left (a request without --upozornit has none).
    if (box.find("upozornění") != std::string::npos) {
        const TDateTime warnAt = at - lead;
        const std::string when = std::floor(warnAt) == today ? "v " + ShortTimeOf(warnAt)
                                                             : sysutils::DateToStr(warnAt) + " v " + ShortTimeOf(warnAt);
        return "upozornění " + DateTimeText(lead) + " předem by přišlo " + when + ", a to už bylo";
    }
    return {};
}

std::string RefusalText(const std::string& box, const std::string& reason)
{
    return reason.empty() ? box : box + "\n  " + reason;
}

} // namespace tavenor
