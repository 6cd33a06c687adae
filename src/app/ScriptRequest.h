#pragma once

#include <optional>
#include <string>

#include "app/AlarmRecord.h"
#include "app/Arming.h"
#include "platform/os/ScriptChannel.h"

namespace tavenor {

// The values of a script's requests and of the program's answers, and how they turn into the
// main window's fields and back into text. A request's values are named as the command line's
// long options without their dashes, and hold the option's text ("minutka" = "0:05").
// Does not arm, cancel or read the clock: ScriptDesk does, with these rules.

namespace request_key {
inline constexpr const char* Budik = "budik";         // the time of day of an alarm clock
inline constexpr const char* Datum = "datum";         // its day, D.M.RRRR; today without it
inline constexpr const char* Minutka = "minutka";     // the duration of a kitchen timer
inline constexpr const char* Akce = "akce";           // what the alarm does
inline constexpr const char* Zprava = "zprava";       // the message a notice shows
inline constexpr const char* Upozornit = "upozornit"; // the warning's lead, N with s, m or h
inline constexpr const char* Zvuk = "zvuk";           // the alarm sound's file
inline constexpr const char* ZvukUpozorneni = "zvuk-upozorneni"; // the warning sound's file
inline constexpr const char* Opakovat = "opakovat"; // a budík's repeat: denne, pracovni-dny, vikend, po,ut,...
inline constexpr const char* Odlozit = "odlozit";   // Postpone: by how long
} // namespace request_key

// An answer's values. Status and Arm give "nastaven" and, while an alarm is armed, the rest.
namespace answer_key {
inline constexpr const char* Nastaven = "nastaven"; // bool: an alarm is armed and can still fire
inline constexpr const char* Druh = "druh";         // "budik" or "minutka"
inline constexpr const char* Akce = "akce";         // as request_key::Akce
inline constexpr const char* Kdy = "kdy";           // the instant, "25.12.2026 7:30:00"
inline constexpr const char* Zbyva = "zbyva";       // whole seconds left, never below 0
inline constexpr const char* Zprava = "zprava";
inline constexpr const char* Upozornit = "upozornit"; // seconds of lead, while a warning is to come
inline constexpr const char* Zvuk = "zvuk";
inline constexpr const char* ZvukUpozorneni = "zvuk-upozorneni";
inline constexpr const char* Opakovat = "opakovat"; // a repeating budík's days, as in a request
inline constexpr const char* Zruseno = "zruseno"; // Cancel: bool, whether an alarm was cancelled
// What became of the wake for a budík, as WakeStatusWord gives it ("nastaveno", "bez-opravneni", …)
inline constexpr const char* Probuzeni = "probuzeni";
inline constexpr const char* PoPrihlaseni = "po-prihlaseni"; // why a budík will not come back after a reboot
// Arm and Cancel: text, when the change could not be saved: what was not saved, and why.
inline constexpr const char* Neulozeno = "neulozeno";
} // namespace answer_key

// The words of --akce, by AlarmType.
inline constexpr const char* ActionWords[] = {"upozorneni", "odhlasit", "uspat", "restartovat", "vypnout", "hybernovat"};

// The action list's text of an AlarmType ("Vypnutí počítače"); the number for any other kind.
std::string ActionText(std::int32_t kind);

// An arming request as the main window's fields would hold it; what the fields allow is left
// to arming's checks (a minutka of 25 hours is a request, which arming refuses).
struct ArmRequest {
    int mode = amTimer;
    std::string hours, minutes, seconds;
    std::optional<std::string> day, month, year; // an alarm clock's date; none: the day it is armed
    std::int32_t kind = atNotice;
    std::string message;
    bool warn = false;
    std::string lead;
    int leadUnit = luMinutes;
    std::string alarmSound;   // empty: none
    std::string warningSound; // empty: none
    std::uint8_t repeatDays = 0; // a budík's repeat (AlarmRepeat); 0: none
};

// Reads an arming request, checking its form only: known names, text values of the shapes the
// options take, one kind of alarm. On a fault gives nothing and the Czech fault in `fault`,
// naming the option ("neplatné trvání „90“ u --minutka ...").
std::optional<ArmRequest> ReadArmRequest(const os::ScriptMap& request, std::string& fault);

// The fields a user would enter for the request at `now`: an alarm clock without a date is for
// today. A repeating one is for its first occurrence on that day or later whose warning still
// lies ahead ("--budik 6:30 --opakovat pracovni-dny" on a Friday evening arms Monday 6:30).
ArmingFields FieldsForRequest(const ArmRequest& request, sysutils::TDateTime now,
                              const std::string& dateSeparator);

// The answer to Status: the armed alarm as it stands at `now`. An alarm cancelled in its
// warning stays in the record but can no longer fire: it counts as none. For a budík, what
// keeps the start at login from bringing it back after a reboot, where something does.
os::ScriptMap AlarmStatus(const AlarmRecord& record, int cancelled, sysutils::TDateTime now);

// The lines a user reads for a status ("Alarm: Za určitou dobu (minutka)", "Kdy: ...", ...), or
// the line that nothing is armed; each line ends in a line end.
std::string AlarmStatusText(const os::ScriptMap& status);
inline constexpr const char* NothingArmedText = "Žádný alarm není nastaven.";
bool StatusArmed(const os::ScriptMap& status);

} // namespace tavenor
