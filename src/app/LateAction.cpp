#include "app/LateAction.h"

#include <algorithm>

#include "platform/sysutils/DateTime.h"

namespace tavenor {

namespace {
// How far past its instant a due alarm may be found by the half-second tick and still count as on
// time.
constexpr TDateTime LateAfter = sysutils::OneMinute;
constexpr TDateTime ShortestLateLead = sysutils::OneMinute;
} // namespace

bool IsLatePowerAlarm(const AlarmRecord& record, TDateTime now)
{
    const bool powerAction = record.Kind >= atLogOff && record.Kind <= atHibernate;
    return powerAction && now - record.AlarmAt > LateAfter;
}

TDateTime LateWarningLead(TDateTime chosenLead)
{
    return std::max(chosenLead, ShortestLateLead);
}

} // namespace tavenor
