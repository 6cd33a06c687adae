/*
 * Predicts the outcome of one press of the arming button from the field texts, without asking the
 * running program. The checks run in a fixed order and the first one that fails decides the
 * outcome, so their order is as much a part of the rules as their limits: time, date, conversion,
 * lead, and last the comparison with the present. PredictArming gives back a box, a default
 * report, or the instant and lead that the armed record must hold.
 */
#include "soak/ArmingOracle.h"

#include "platform/sysutils/Conversions.h"
#include "platform/sysutils/Exceptions.h"

namespace tavenor::soak {

namespace {

ArmingOutcome Box(const std::string& text, const std::string& caption)
{
    ArmingOutcome outcome;
    outcome.kind = ArmingOutcome::Kind::Box;
    outcome.text = text;
    outcome.caption = caption;
    return outcome;
}

// The message gets a closing full stop unless it is empty or already ends with one: "x" becomes
// "x.", "x." stays.
ArmingOutcome Report(const std::string& message)
{
    ArmingOutcome outcome;
    outcome.kind = ArmingOutcome::Kind::DefaultReport;
    outcome.text = message.empty() || message.back() == '.' ? message : message + ".";
    return outcome;
}

const char* const WrongTime = "Špatně zadaný čas alarmu!";
const char* const WrongLead = "Špatně zadaný čas upozornění na alarm!";

} // namespace

ArmingOutcome PredictArming(const ArmingInput& in)
{
    using sysutils::TryStrToInt;
    // Mode 1 is the timer; any other value is treated as a clock alarm and has its date fields
    // checked too.
    const bool clock = in.mode != 1;

    int h = 0, m = 0, s = 0, d = 0, mo = 0, y = 0;
    if (!TryStrToInt(in.hours, h) || !TryStrToInt(in.minutes, m) || !TryStrToInt(in.seconds, s))
        return Box("Špatně zadané čas a datum alarmu!", "Špatné datum a čas alarmu");
    // 0:00:00 passes and 24:00:00 does not. For a timer these are the limits of the duration, so
    // it stays below one day.
    if (h > 23 || h < 0 || m > 59 || m < 0 || s > 59 || s < 0)
        return Box(WrongTime, "Špatný čas alarmu");
    if (clock) {
        if (!TryStrToInt(in.day, d) || !TryStrToInt(in.month, mo) || !TryStrToInt(in.year, y))
            return Box("Špatně zadané čas a datum alarmu!", "Špatné datum a čas alarmu");
        if (d > 31 || d < 1 || mo > 12 || mo < 1 || y > 2100 || y < 2004)
            return Box("Špatně zadané datum alarmu!", "Špatné datum alarmu");
        // 29 February passes here in any year, as the year is not looked at. Whether that day
        // exists is left to StrToDate below, and a throw there becomes the default report, not a
        // box.
        if ((mo == 2 && d > 29) || ((mo == 4 || mo == 6 || mo == 9 || mo == 11) && d > 30))
            return Box("Špatně zadané datum alarmu!", "Špatné datum alarmu");
    }

    sysutils::TDateTime at = 0, duration = 0;
    try {
        duration = sysutils::StrToTime(in.hours + ":" + in.minutes + ":" + in.seconds);
        // Instants count in days, so date and time of day simply add up: 6:00:00 is 0.25. A timer
        // adds the same fraction to the present instead.
        at = clock ? sysutils::StrToDate(in.day + "." + in.month + "." + in.year) + duration : duration + in.now;
    } catch (const sysutils::EConvertError& failure) {
        return Report(failure.what());
    }

    // Without a warning the previous lead stays in force and still takes part in the checks at the
    // end. A clock alarm five minutes ahead with ten minutes left over here is refused for its
    // lead, though no warning is asked for.
    sysutils::TDateTime lead = in.previousLead;
    if (in.warn) {
        int n = 0;
        if (!TryStrToInt(in.lead, n))
            return Box(WrongLead, "Špatně zadaný čas");
        const int top = in.leadUnit == 2 ? 23 : 59;
        if (n > top || n < 0)
            return Box(WrongLead, "Špatně zadaný čas");
        // A lead of 5 becomes "0:00:5", "0:5:00" or "5:00:00" for units 0, 1 and 2.
        const std::string text = in.leadUnit == 0   ? "0:00:" + in.lead
                                 : in.leadUnit == 1 ? "0:" + in.lead + ":00"
                                                    : in.lead + ":00:00";
        try {
            lead = sysutils::StrToTime(text);
        } catch (const sysutils::EConvertError&) {
            return Box(WrongLead, "Špatně zadaný čas");
        }
    }

    if (clock) {
        // The instant is tested before the lead, so an alarm in the past gets the box about the
        // time. Equality passes: an alarm due right now with no lead is armed, and so is a timer
        // whose lead equals its duration.
        if (at < in.now)
            return Box(WrongTime, "Špatně zadaný čas");
        if (at - lead < in.now)
            return Box(WrongLead, "Špatně zadaný čas");
    } else if (lead > duration) {
        return Box("Špatně nastavený čas upozornění na alarm!", "Špatně zadaný čas");
    }
    ArmingOutcome armed;
    armed.alarmAt = at;
    armed.lead = lead;
    return armed;
}

} // namespace tavenor::soak
