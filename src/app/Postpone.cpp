#include "app/Postpone.h"

#include <cmath>
#include <vector>

namespace tavenor {

namespace {

// A year ahead of the present is as far as an alarm may be moved.
constexpr TDateTime LongestAhead = 365;

bool Digits(const std::string& text, std::size_t most)
{
    if (text.empty() || text.size() > most)
        return false;
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

} // namespace

PostponeOutcome CheckPostpone(TDateTime alarmAt, TDateTime by, TDateTime now)
{
    if (!(by > 0) || !(alarmAt + by - now <= LongestAhead))
        return PostponeOutcome::TooFar;
    return PostponeOutcome::Postponed;
}

bool WarnsAgainAfterPostpone(const AlarmRecord& record, TDateTime now)
{
    return record.Warns && record.WarningLead > 0 && record.AlarmAt - record.WarningLead >= now;
}

std::optional<TDateTime> ReadPostponeDuration(const std::string& text)
{
    std::vector<std::string> parts(1);
    for (const char c : text) {
        if (c == ':')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    long long seconds = 0;
    if (parts.size() == 2 || parts.size() == 3) {
        // Minutes and seconds of two digits at most; hours of up to four (a year has 8760).
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const bool hours = parts.size() == 3 && i == 0;
            if (!Digits(parts[i], hours ? 4 : 2))
                return std::nullopt;
            const long long value = std::stoll(parts[i]);
            if (!hours && i > 0 && value > 59)
                return std::nullopt;
            seconds = seconds * 60 + value;
        }
    } else {
        if (text.size() < 2 || !Digits(text.substr(0, text.size() - 1), 6))
            return std::nullopt;
        const long long number = std::stoll(text.substr(0, text.size() - 1));
        switch (text.back()) {
        case 's': seconds = number; break;
        case 'm': seconds = number * 60; break;
        case 'h': seconds = number * 3600; break;
        case 'd': seconds = number * 86400; break;
        default: return std::nullopt;
        }
    }
    if (seconds <= 0)
        return std::nullopt;
    return static_cast<TDateTime>(seconds) * sysutils::OneSecond;
}

std::string PostponeRefusalText(PostponeOutcome outcome)
{
    switch (outcome) {
    case PostponeOutcome::NothingArmed: return "Žádný alarm není nastaven, není co odložit.";
    case PostponeOutcome::TooFar: return "Alarm lze odložit nejvýše na dobu za rok.";
    case PostponeOutcome::Postponed: break;
    }
    return {};
}

} // namespace tavenor
