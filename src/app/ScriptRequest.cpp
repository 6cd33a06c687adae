#include "app/ScriptRequest.h"

#include <cmath>
#include <vector>

#include "app/AlarmRepeat.h"
#include "app/AlarmSafeguards.h"
#include "app/DateTimeText.h"
#include "app/FieldRules.h"
#include "app/QuotedValue.h"
#include "app/TrayHint.h"
#include "platform/os/LoginStart.h"
#include "platform/sysutils/Conversions.h"

namespace tavenor {

namespace {

using sysutils::IntToStr;

// The texts of the mode and action lists, which the status repeats.
const char* const ModeTexts[] = {"V určitou dobu (budík)", "Za určitou dobu (minutka)"};
const char* const ActionTexts[] = {"Upozornění",       "Odhlášení uživatele", "Úsporný režim",
                                   "Restart počítače", "Vypnutí počítače",    "Hybernace"};
constexpr int ActionCount = sizeof(ActionWords) / sizeof(ActionWords[0]);

// A bound on digit runs, far above any value the fields allow, so that no number overflows.
constexpr std::size_t MostDigits = 6;

std::string Quoted(const std::string& text)
{
    return QuotedValue(text);
}

bool AllDigits(const std::string& text, std::size_t most)
{
    if (text.empty() || text.size() > most)
        return false;
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts(1);
    for (const char c : text) {
        if (c == separator)
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

// Each part of one or two digits, as the time fields hold them.
bool ShortNumbers(const std::vector<std::string>& parts)
{
    for (const std::string& part : parts)
        if (!AllDigits(part, 2))
            return false;
    return true;
}

std::string Field(const std::string& digits)
{
    return IntToStr(std::stoll(digits));
}

std::string TwoDigitField(long long value)
{
    return TwoDigits(static_cast<int>(value));
}

// The reader of one request: the values it has used, and the first fault.
class RequestReader {
public:
    explicit RequestReader(const os::ScriptMap& request) : request_(request) {}

    // The text under `key`, or nothing when it is not there; a value that is no text is a fault.
    std::optional<std::string> Text(const char* key)
    {
        const auto found = request_.find(key);
        if (found == request_.end())
            return std::nullopt;
        ++used_;
        if (const auto* text = std::get_if<std::string>(&found->second))
            return *text;
        Fail("hodnota --" + std::string(key) + " musí být text");
        return std::nullopt;
    }

    void Fail(const std::string& fault)
    {
        if (fault_.empty())
            fault_ = fault;
    }

    // Names the first value nobody asked for.
    void CheckAllUsed(const std::vector<const char*>& known)
    {
        if (used_ == request_.size())
            return;
        for (const auto& [key, value] : request_) {
            bool isKnown = false;
            for (const char* name : known)
                isKnown = isKnown || key == name;
            if (!isKnown) {
                Fail("neznámá hodnota požadavku " + Quoted(key));
                return;
            }
        }
    }

    const std::string& FaultText() const { return fault_; }

private:
    const os::ScriptMap& request_;
    std::size_t used_ = 0;
    std::string fault_;
};

// H:MM:SS, MM:SS, or a whole number of seconds, minutes or hours.
bool ReadDuration(const std::string& text, ArmRequest& out)
{
    const std::vector<std::string> parts = Split(text, ':');
    if (parts.size() == 3 && ShortNumbers(parts)) {
        out.hours = Field(parts[0]);
        out.minutes = TwoDigitField(std::stoll(parts[1]));
        out.seconds = TwoDigitField(std::stoll(parts[2]));
        return true;
    }
    if (parts.size() == 2 && ShortNumbers(parts)) {
        out.hours = "0";
        out.minutes = TwoDigitField(std::stoll(parts[0]));
        out.seconds = TwoDigitField(std::stoll(parts[1]));
        return true;
    }
    if (parts.size() != 1 || text.size() < 2)
        return false;
    const std::string number = text.substr(0, text.size() - 1);
    if (!AllDigits(number, MostDigits))
        return false;
    long long seconds = std::stoll(number);
    switch (text.back()) {
    case 's': break;
    case 'm': seconds *= 60; break;
    case 'h': seconds *= 3600; break;
    default: return false;
    }
    out.hours = IntToStr(seconds / 3600);
    out.minutes = TwoDigitField(seconds / 60 % 60);
    out.seconds = TwoDigitField(seconds % 60);
    return true;
}

// H:MM or H:MM:SS.
bool ReadTimeOfDay(const std::string& text, ArmRequest& out)
{
    const std::vector<std::string> parts = Split(text, ':');
    if ((parts.size() != 2 && parts.size() != 3) || !ShortNumbers(parts))
        return false;
    out.hours = Field(parts[0]);
    out.minutes = TwoDigitField(std::stoll(parts[1]));
    out.seconds = parts.size() == 3 ? TwoDigitField(std::stoll(parts[2])) : "00";
    return true;
}

// D.M.RRRR.
bool ReadDate(const std::string& text, ArmRequest& out)
{
    const std::vector<std::string> parts = Split(text, '.');
    if (parts.size() != 3 || !AllDigits(parts[0], 2) || !AllDigits(parts[1], 2) || !AllDigits(parts[2], 4) ||
        parts[2].size() != 4)
        return false;
    out.day = Field(parts[0]);
    out.month = Field(parts[1]);
    out.year = parts[2];
    return true;
}

// N with s, m or h after it; minutes without a unit, as the unit list starts.
bool ReadLead(const std::string& text, ArmRequest& out)
{
    std::string number = text;
    out.leadUnit = luMinutes;
    if (!text.empty()) {
        switch (text.back()) {
        case 's': out.leadUnit = luSeconds; number.pop_back(); break;
        case 'm': out.leadUnit = luMinutes; number.pop_back(); break;
        case 'h': out.leadUnit = luHours; number.pop_back(); break;
        default: break;
        }
    }
    if (!AllDigits(number, MostDigits))
        return false;
    out.warn = true;
    out.lead = Field(number);
    return true;
}

std::int64_t WholeSeconds(sysutils::TDateTime duration)
{
    return static_cast<std::int64_t>(std::llround(duration / sysutils::OneSecond));
}

const std::string* TextOf(const os::ScriptMap& map, const char* key)
{
    const auto found = map.find(key);
    return found == map.end() ? nullptr : std::get_if<std::string>(&found->second);
}

const std::int64_t* NumberOf(const os::ScriptMap& map, const char* key)
{
    const auto found = map.find(key);
    return found == map.end() ? nullptr : std::get_if<std::int64_t>(&found->second);
}

} // namespace

std::string ActionText(std::int32_t kind)
{
    return kind >= 0 && kind < ActionCount ? std::string(ActionTexts[kind]) : IntToStr(kind);
}

std::optional<ArmRequest> ReadArmRequest(const os::ScriptMap& request, std::string& fault)
{
    namespace key = request_key;
    RequestReader reader(request);
    ArmRequest out;

    const std::optional<std::string> clock = reader.Text(key::Budik);
    const std::optional<std::string> timer = reader.Text(key::Minutka);
    const std::optional<std::string> date = reader.Text(key::Datum);
    if (clock && timer)
        reader.Fail("--budik a --minutka nelze zadat zároveň");
    else if (!clock && !timer && reader.FaultText().empty())
        reader.Fail("chybí --budik ČAS nebo --minutka TRVÁNÍ");
    else if (timer && date)
        reader.Fail("--datum patří jen k --budik");
    if (clock) {
        out.mode = amClock;
        if (!ReadTimeOfDay(*clock, out))
            reader.Fail("neplatný čas " + Quoted(*clock) + " u --budik (zadejte H:MM nebo H:MM:SS)");
        if (date && !ReadDate(*date, out))
            reader.Fail("neplatné datum " + Quoted(*date) + " u --datum (zadejte D.M.RRRR)");
    } else if (timer) {
        out.mode = amTimer;
        if (!ReadDuration(*timer, out))
            reader.Fail("neplatné trvání " + Quoted(*timer) +
                        " u --minutka (zadejte H:MM:SS, MM:SS nebo číslo s jednotkou s, m nebo h)");
    }

    if (const auto action = reader.Text(key::Akce)) {
        bool known = false;
        for (int kind = 0; kind < ActionCount; ++kind) {
            if (*action == ActionWords[kind]) {
                out.kind = kind;
                known = true;
            }
        }
        if (!known)
            reader.Fail("neznámá akce " + Quoted(*action) +
                        " (zadejte upozorneni, odhlasit, uspat, restartovat, vypnout nebo hybernovat)");
    }
    if (const auto message = reader.Text(key::Zprava))
        out.message = *message;
    if (const auto lead = reader.Text(key::Upozornit); lead && !ReadLead(*lead, out))
        reader.Fail("neplatný čas upozornění " + Quoted(*lead) + " u --upozornit (zadejte N, Ns, Nm nebo Nh)");
    const auto sound = [&reader](const char* key, std::string& path) {
        if (const auto given = reader.Text(key)) {
            if (given->empty())
                reader.Fail("--" + std::string(key) + " potřebuje název souboru");
            path = *given;
        }
    };
    sound(key::Zvuk, out.alarmSound);
    sound(key::ZvukUpozorneni, out.warningSound);
    if (const auto repeat = reader.Text(key::Opakovat)) {
        const std::optional<std::uint8_t> days = ReadRepeatDays(*repeat);
        if (timer)
            reader.Fail("--opakovat patří jen k --budik");
        else if (!days)
            reader.Fail("neplatné opakování " + Quoted(*repeat) +
                        " u --opakovat (zadejte denne, pracovni-dny, vikend nebo dny po,ut,st,ct,pa,so,ne)");
        else
            out.repeatDays = *days;
    }

    reader.CheckAllUsed({key::Budik, key::Datum, key::Minutka, key::Akce, key::Zprava, key::Upozornit, key::Zvuk,
                         key::ZvukUpozorneni, key::Opakovat});
    if (!reader.FaultText().empty()) {
        fault = reader.FaultText();
        return std::nullopt;
    }
    return out;
}

namespace {

// The day a repeating request's first occurrence falls on; the given day where the fields are
// ones arming refuses anyway, so that its own check names them.
std::optional<sysutils::TDateTime> FirstRepeatDay(const ArmRequest& request, sysutils::TDateTime now)
{
    int hours = 0, minutes = 0, seconds = 0, lead = 0;
    if (!sysutils::TryStrToInt(request.hours, hours) || !sysutils::TryStrToInt(request.minutes, minutes) ||
        !sysutils::TryStrToInt(request.seconds, seconds) || hours > 23 || minutes > 59 || seconds > 59)
        return std::nullopt;
    if (request.warn && (!sysutils::TryStrToInt(request.lead, lead) || lead < 0 || lead > HighestLead(request.leadUnit)))
        return std::nullopt;
    const int leadSeconds = !request.warn ? 0 : request.leadUnit == luHours ? lead * 3600
                                           : request.leadUnit == luMinutes ? lead * 60 : lead;
    sysutils::TDateTime fromDay = std::floor(now);
    if (request.day) {
        int day = 0, month = 0, year = 0;
        if (!sysutils::TryStrToInt(*request.day, day) || !sysutils::TryStrToInt(*request.month, month) ||
            !sysutils::TryStrToInt(*request.year, year) || year < 1 || year > 9999 || month < 1 || month > 12 ||
            day < 1 || day > sysutils::DaysInMonth(year, month))
            return std::nullopt;
        fromDay = sysutils::EncodeDate(year, month, day);
    }
    const AlarmRepeat repeat{request.repeatDays, hours * 3600 + minutes * 60 + seconds};
    return FirstOccurrence(repeat, fromDay, now + leadSeconds * sysutils::OneSecond);
}

} // namespace

ArmingFields FieldsForRequest(const ArmRequest& request, sysutils::TDateTime now, const std::string& dateSeparator)
{
    const std::optional<sysutils::TDateTime> repeatDay =
        request.repeatDays != 0 && request.mode == amClock ? FirstRepeatDay(request, now) : std::nullopt;
    const bool dayChosen = repeatDay.has_value();
    const sysutils::TDateTime today = repeatDay.value_or(now);
    ArmingFields f;
    f.mode = request.mode;
    f.hours = request.hours;
    f.minutes = request.minutes;
    f.seconds = request.seconds;
    const sysutils::CalendarDate date = sysutils::DecodeDate(today);
    f.day = dayChosen ? IntToStr(date.day) : request.day.value_or(IntToStr(date.day));
    f.month = dayChosen ? IntToStr(date.month) : request.month.value_or(IntToStr(date.month));
    f.year = dayChosen ? IntToStr(date.year) : request.year.value_or(IntToStr(date.year));
    f.dateSeparator = dateSeparator;
    f.kind = request.kind;
    f.message = request.message;
    f.warn = request.warn;
    f.lead = request.lead;
    f.leadUnit = request.leadUnit;
    f.withAlarmSound = !request.alarmSound.empty();
    f.alarmSound = request.alarmSound;
    f.withWarningSound = !request.warningSound.empty();
    f.warningSound = request.warningSound;
    f.repeatDays = request.mode == amClock ? request.repeatDays : 0;
    return f;
}

os::ScriptMap AlarmStatus(const AlarmRecord& record, int cancelled, sysutils::TDateTime now)
{
    namespace key = answer_key;
    os::ScriptMap status;
    const bool armed = record.Armed && cancelled == 0;
    status[key::Nastaven] = armed;
    if (!armed)
        return status;
    status[key::Druh] = std::string(record.AtSetTime ? request_key::Budik : request_key::Minutka);
    status[key::Akce] = record.Kind >= 0 && record.Kind < ActionCount ? std::string(ActionWords[record.Kind])
                                                                      : IntToStr(record.Kind);
    status[key::Kdy] = sysutils::DateTimeToStr(record.AlarmAt);
    if (record.AtSetTime && record.Repeat.Repeats())
        status[key::Opakovat] = RepeatDaysWord(record.Repeat.days);
    status[key::Zbyva] = std::max<std::int64_t>(0, WholeSeconds(record.AlarmAt - now));
    status[key::Zprava] = record.AlarmMessage;
    if (record.WarningPending)
        status[key::Upozornit] = WholeSeconds(record.WarningLead);
    if (!record.AlarmSound.empty())
        status[key::Zvuk] = record.AlarmSound;
    if (!record.WarningSound.empty())
        status[key::ZvukUpozorneni] = record.WarningSound;
    if (const os::LoginStart* loginStart = os::Installed<os::LoginStart>(); loginStart && record.AtSetTime)
        if (const std::string refusal = loginStart->Refusal(); !refusal.empty())
            status[key::PoPrihlaseni] = refusal;
    return status;
}

bool StatusArmed(const os::ScriptMap& status)
{
    const auto found = status.find(answer_key::Nastaven);
    return found != status.end() && std::holds_alternative<bool>(found->second) && std::get<bool>(found->second);
}

std::string AlarmStatusText(const os::ScriptMap& status)
{
    namespace key = answer_key;
    if (!StatusArmed(status))
        return std::string(NothingArmedText) + "\n";
    std::string text;
    const auto line = [&text](const std::string& label, const std::string& value) {
        text += label + ": " + value + "\n";
    };
    if (const std::string* kind = TextOf(status, key::Druh))
        line("Alarm", ModeTexts[*kind == request_key::Budik ? amClock : amTimer]);
    if (const std::string* action = TextOf(status, key::Akce)) {
        std::string shown = *action;
        for (int kind = 0; kind < ActionCount; ++kind)
            if (*action == ActionWords[kind])
                shown = ActionTexts[kind];
        line("Akce", shown);
    }
    if (const std::string* at = TextOf(status, key::Kdy))
        line("Kdy", *at);
    if (const std::string* repeat = TextOf(status, key::Opakovat))
        if (const std::optional<std::uint8_t> days = ReadRepeatDays(*repeat))
            line("Opakuje se", RepeatDaysText(*days));
    if (const std::int64_t* left = NumberOf(status, key::Zbyva))
        line("Zbývá", TrayHintText(true, static_cast<double>(*left) * sysutils::OneSecond, 0));
    if (const std::string* message = TextOf(status, key::Zprava); message && !message->empty())
        line("Zpráva", *message);
    if (const std::int64_t* lead = NumberOf(status, key::Upozornit))
        line("Upozornění", DateTimeText(static_cast<double>(*lead) * sysutils::OneSecond) + " předem");
    if (const std::string* path = TextOf(status, key::Zvuk))
        line("Zvuk alarmu", *path);
    if (const std::string* path = TextOf(status, key::ZvukUpozorneni))
        line("Zvuk upozornění", *path);
    if (const std::string* wake = TextOf(status, key::Probuzeni); wake && !WakeStatusLine(*wake).empty())
        text += WakeStatusLine(*wake) + "\n";
    if (const std::string* refusal = TextOf(status, key::PoPrihlaseni))
        line("Po restartu", "alarm se neobnoví, protože " + *refusal);
    return text;
}

} // namespace tavenor
