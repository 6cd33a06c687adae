#include "app/AlarmRepeat.h"

#include <cmath>

#include "platform/sysutils/Conversions.h"

namespace tavenor {

namespace {

using sysutils::TDateTime;

struct Weekday {
    const char* word;   // in a list of --opakovat
    const char* onText; // "on Monday"
};
// Monday first, as the bits go.
const Weekday Weekdays[] = {
    {"po", "v pondělí"}, {"ut", "v úterý"},  {"st", "ve středu"}, {"ct", "ve čtvrtek"},
    {"pa", "v pátek"},   {"so", "v sobotu"}, {"ne", "v neděli"},
};

struct Named {
    std::uint8_t days;
    const char* word;
    const char* text;
};
const Named NamedDays[] = {
    {EveryDay, "denne", "každý den"},
    {WorkingDays, "pracovni-dny", "každý pracovní den"},
    {Weekend, "vikend", "každou sobotu a neděli"},
};

// The day's midnight: an occurrence's day is the calendar day of the local wall clock.
TDateTime DayOf(TDateTime value)
{
    return std::floor(value);
}

} // namespace

std::optional<std::uint8_t> ReadRepeatDays(const std::string& text)
{
    for (const Named& named : NamedDays)
        if (text == named.word)
            return named.days;
    std::uint8_t days = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(',', start), text.size());
        const std::string word = text.substr(start, end - start);
        std::uint8_t bit = 0;
        for (int i = 0; i < 7; ++i)
            if (word == Weekdays[i].word)
                bit = static_cast<std::uint8_t>(1u << i);
        if (bit == 0 || (days & bit) != 0)
            return std::nullopt; // an unknown word, an empty one, or a day given twice
        days |= bit;
        start = end + 1;
    }
    return days;
}

std::string RepeatDaysWord(std::uint8_t days)
{
    for (const Named& named : NamedDays)
        if (days == named.days)
            return named.word;
    std::string word;
    for (int i = 0; i < 7; ++i)
        if (days & (1u << i))
            word += (word.empty() ? "" : ",") + std::string(Weekdays[i].word);
    return word;
}

std::string RepeatDaysText(std::uint8_t days)
{
    for (const Named& named : NamedDays)
        if (days == named.days)
            return named.text;
    std::vector<std::string> parts;
    for (int i = 0; i < 7; ++i)
        if (days & (1u << i))
            parts.emplace_back(Weekdays[i].onText);
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            text += i + 1 == parts.size() ? " a " : ", ";
        text += parts[i];
    }
    return text;
}

std::uint8_t RepeatDayOf(TDateTime day)
{
    // DayOfWeek counts from Sunday (1) to Saturday (7).
    const int fromMonday = (sysutils::DayOfWeek(day) + 5) % 7;
    return static_cast<std::uint8_t>(1u << fromMonday);
}

TDateTime OccurrenceOn(const AlarmRepeat& repeat, TDateTime day)
{
    return DayOf(day) + repeat.secondOfDay * sysutils::OneSecond;
}

TDateTime FirstOccurrence(const AlarmRepeat& repeat, TDateTime fromDay, TDateTime notBefore)
{
    TDateTime day = DayOf(fromDay);
    if (repeat.days & EveryDay) {
        // Within a week and a day every set of weekdays has come once after the start.
        for (int step = 0; day + step <= DayOf(notBefore) + 8; ++step) {
            const TDateTime at = OccurrenceOn(repeat, day + step);
            if ((RepeatDayOf(day + step) & repeat.days) != 0 && at >= notBefore)
                return at;
        }
    }
    // No weekday at all: the day itself, so that the caller's checks see an instant.
    return OccurrenceOn(repeat, std::max(day, DayOf(notBefore)));
}

TDateTime NextOccurrence(const AlarmRepeat& repeat, TDateTime after)
{
    // Later than `after`, to the millisecond: the occurrence that has just come is not the next.
    return FirstOccurrence(repeat, after, after + sysutils::OneMillisecond);
}

std::vector<TDateTime> MissedOccurrences(const AlarmRepeat& repeat, TDateTime first, TDateTime now, std::size_t most,
                                         std::size_t& count)
{
    std::vector<TDateTime> missed;
    count = 0;
    if (!(first <= now))
        return missed;
    count = 1;
    missed.push_back(first);
    if (!repeat.Repeats())
        return missed;
    for (TDateTime at = NextOccurrence(repeat, first); at <= now; at = NextOccurrence(repeat, at)) {
        ++count;
        if (missed.size() < most)
            missed.push_back(at);
    }
    return missed;
}

} // namespace tavenor
