#pragma once

#include <optional>
#include <string>

#include "app/AlarmRecord.h"

namespace tavenor {

// Postponing the armed alarm ("Odložit"): the one alarm moves later by a duration, from the
// command line, over D-Bus, or from the warning's desktop notice.
// Does not: move the alarm, or read the clock; AlarmEngine::Postpone does, with these rules.

enum class PostponeOutcome {
    Postponed,
    NothingArmed, // no alarm is armed that can still fire
    TooFar,       // the alarm would come more than a year from now
};

// Whether an alarm due at `alarmAt` may move later by `by` at `now`.
PostponeOutcome CheckPostpone(TDateTime alarmAt, TDateTime by, TDateTime now);

// After the move: the warning comes again, with its own lead, when the alarm was armed with one
// and the lead still fits between now and the new instant.
bool WarnsAgainAfterPostpone(const AlarmRecord& record, TDateTime now);

// The duration of --odlozit: H:MM:SS, MM:SS, or a whole number with s, m, h or d ("10m", "1d");
// nothing for any other text, and for no time at all.
std::optional<TDateTime> ReadPostponeDuration(const std::string& text);

// The reason a refused postpone gives.
std::string PostponeRefusalText(PostponeOutcome outcome);

// The warning's notice offers this beside "Zobrazit".
inline constexpr const char* NoticePostponeLabel = "Odložit o 5 minut";
inline constexpr TDateTime NoticePostponeBy = 5 * sysutils::OneMinute;

} // namespace tavenor
