#include "calendar/NameDays.h"

#include "platform/sysutils/Conversions.h"

namespace tavenor {

namespace {

struct FixedDate {
    int day;
    int month;
    const char* tickText;
    const char* firstShowText;
};

constexpr FixedDate FixedDates[] = {
    {1, 1, "Dnes je Nový rok", "Dnes je Nový rok"},
    {6, 1, "Svátek mají Tři králové", "Svátek mají Tři králové"},
    {1, 5, "Dnes je Svátek práce", "Dnes je Svátek práce"},
    {6, 5, "Dnes je Den osvobození", "Den osvobození"},
    {5, 7, "Dnes je Den slovanských věrozvěstů Cyrila a Metoděje", "Den slovanských věrozvěstů Cyrila a Metoděje"},
    {6, 7, "Dnes je Den upálení mistra Jana Husa", "Den upálení mistra Jana Husa"},
    {28, 10, "Dnes je Den vzniku samostatného československého státu", "Den vzniku samostatného československého státu"},
    {2, 11, "Dnes je Památka zesnulých", "Dnes je Památka zesnulých"},
    {25, 12, "Dnes je Boží hod vánoční", "Dnes je Boží hod vánoční"},
};

constexpr int MonthOffsets[12] = {-1, 30, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

constexpr const char* WeekdayPrefixes[7] = {
    "neděle  ", "pondělí  ", "úterý  ", "středa  ", "čtvrtek  ", "pátek  ", "sobota  ",
};

} // namespace

int NameDayIndex(int day, int month)
{
    // The clock never gives another month; -1 keeps a caller that does away from the table.
    if (month < 1 || month > 12)
        return -1;
    return day + MonthOffsets[month - 1];
}

std::string NameDayText(int day, int month, NameDayForm form, const vcl::TStringList& names)
{
    for (const FixedDate& fixed : FixedDates)
        if (fixed.day == day && fixed.month == month)
            return form == NameDayForm::Tick ? fixed.tickText : fixed.firstShowText;
    const int index = NameDayIndex(day, month);
    if (index < 0 || index >= names.Count())
        return std::string();
    return "Svátek má " + names[index];
}

std::string WeekdayPrefix(int dayOfWeek)
{
    return dayOfWeek >= 1 && dayOfWeek <= 7 ? WeekdayPrefixes[dayOfWeek - 1] : "";
}

std::string DateLine(sysutils::TDateTime now)
{
    return WeekdayPrefix(sysutils::DayOfWeek(now)) + sysutils::DateToStr(now);
}

} // namespace tavenor
