#include "store/SavedAlarm.h"

#include <cmath>

#include "app/AlarmRepeat.h"
#include "app/DateTimeText.h"
#include "app/FieldRules.h"
#include "app/ScriptRequest.h"
#include "platform/sysutils/Conversions.h"
#include "platform/os/UserName.h"
#include "platform/sysutils/Clock.h"
#include "platform/sysutils/Exceptions.h"

namespace tavenor {

namespace {

// A saved instant the calendar cannot show (NaN, infinite, beyond the year 9999) is garbage:
// taken as a failed read rather than armed.
bool IsCalendarInstant(double value)
{
    return std::isfinite(value) && value > -693593.0 && value < 2958466.0;
}

bool IsLead(double value)
{
    return std::isfinite(value) && value >= 0 && value < 1;
}

// Closes the accessor's key when the restore or store is done, however it ends, so that no later
// read or write goes to the user's key without opening it afresh.
class KeyCloser {
public:
    explicit KeyCloser(os::TRegistry& registry) : registry_(registry) {}
    ~KeyCloser() { registry_.CloseKey(); }
    KeyCloser(const KeyCloser&) = delete;
    KeyCloser& operator=(const KeyCloser&) = delete;

private:
    os::TRegistry& registry_;
};

constexpr const char* RepeatValue = "Opakovat";
// The missed instants a notice names; more are counted.
constexpr std::size_t MissedListed = 3;

std::vector<std::string> SplitAt(const std::string& text, char separator)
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

// "4.1.2027 16:40", with the seconds only where there are any.
std::string ShortWhen(TDateTime at)
{
    const sysutils::TimeOfDay time = sysutils::DecodeTime(at);
    std::string text = sysutils::DateToStr(at) + " " + sysutils::IntToStr(time.hour) + ":" + TwoDigits(time.minute);
    if (time.second != 0)
        text += ":" + TwoDigits(time.second);
    return text;
}

} // namespace

std::string RepeatKeyText(const AlarmRepeat& repeat, TDateTime armedAt)
{
    if (!repeat.Repeats())
        return std::string();
    return RepeatDaysWord(repeat.days) + ";" + sysutils::TimeToStr(repeat.secondOfDay * sysutils::OneSecond) + ";" +
           sysutils::DateTimeToStr(armedAt);
}

std::optional<AlarmRepeat> ReadRepeatKeyText(const std::string& text, TDateTime armedAt)
{
    const std::vector<std::string> parts = SplitAt(text, ';');
    if (parts.size() != 3 || !IsCalendarInstant(armedAt) || parts[2] != sysutils::DateTimeToStr(armedAt))
        return std::nullopt;
    const std::optional<std::uint8_t> days = ReadRepeatDays(parts[0]);
    if (!days)
        return std::nullopt;
    try {
        const TDateTime time = sysutils::StrToTime(parts[1]);
        return AlarmRepeat{*days, static_cast<std::int32_t>(std::lround(time / sysutils::OneSecond))};
    } catch (const sysutils::EConvertError&) {
        return std::nullopt;
    }
}

std::string MissedAlarmText(const SavedAlarm::Missed& missed)
{
    std::string when;
    for (std::size_t i = 0; i < missed.at.size(); ++i) {
        if (i > 0)
            when += i + 1 == missed.at.size() && missed.count == missed.at.size() ? " a " : ", ";
        when += ShortWhen(missed.at[i]);
    }
    if (missed.count > missed.at.size())
        when += " a " + sysutils::IntToStr(static_cast<long long>(missed.count - missed.at.size())) + " dalších";
    const bool one = missed.count == 1;
    std::string text = std::string(one ? "Alarm na " : "Alarmy na ") + when + " (" + ActionText(missed.kind) + ") " +
                       (one ? "byl zmeškán" : "byly zmeškány") + ", protože Tavenor v tu dobu neběžel.";
    if (missed.kind == atNotice && !missed.message.empty())
        text += " Zpráva: " + missed.message;
    if (missed.next)
        text += std::string(" ") + "Příště přijde " +
                ShortWhen(*missed.next) + ".";
    return text;
}

std::string SavedAlarm::UserKey()
{
    std::string user;
    if (!os::GetUserNameA(user))
        return std::string();
    return "\\SOFTWARE\\Orvelin\\Tavenor\\" + user + "\\";
}

bool SavedAlarm::RestoreAlarm(AlarmRecord& record, const std::function<void(const std::string&)>& setLeadText)
{
    // A repeated first show must not bring the saved alarm over one the user armed in this run:
    // neither over one still armed nor over one that has since fired or been cancelled (ArmedAt
    // is set only by arming, and by a restore, which runs once).
    if (restoreDone_ || record.Armed || record.ArmedAt != 0)
        return false;
    restoreDone_ = true;

    registry_.RootKey = os::RegistryRoot::LocalMachine;
    const std::string key = UserKey();
    if (key.empty() || !registry_.OpenKey(key, true))
        return false;
    const KeyCloser closer(registry_);

    try {
        if (!registry_.ReadBool("Alarm")) {
            record.Armed = false;
            return false;
        }
        const double at = registry_.ReadFloat("Kdy");
        if (!IsCalendarInstant(at)) {
            record.Armed = false;
            return false;
        }
        if (!(at > sysutils::Now())) {
            // Never run late; a repeating budík goes on with its next occurrence.
            missed_ = ReadMissed(at);
            if (!missed_ || !missed_->next) {
                record.Armed = false;
                return false;
            }
        }
        record.AlarmMessage = registry_.ReadString("Zprava");
        record.AlarmSound = registry_.ReadString("Zvuk alarmu");
        record.WarningSound = registry_.ReadString("Zvuk upozorneni");
        record.AtSetTime = registry_.ReadBool("Vcas");
        record.WarningPending = registry_.ReadBool("BUpozorneni");
        record.AlarmAt = registry_.ReadFloat("Kdy");
        record.WarningLead = registry_.ReadFloat("Upozorneni");
        record.ArmedAt = registry_.ReadFloat("Start");
        record.Kind = registry_.ReadInteger("Typ");
        if (!IsCalendarInstant(record.AlarmAt) || !IsLead(record.WarningLead) || !std::isfinite(record.ArmedAt)) {
            record.Armed = false;
            return false;
        }
        record.Repeat = ReadRepeatKeyText(registry_.ReadString(RepeatValue), record.ArmedAt).value_or(AlarmRepeat{});
        if (!record.AtSetTime)
            record.Repeat = {};
        // Only a repeat says whether a warning already shown before the close was wanted.
        record.Warns = record.WarningPending || (record.Repeat.Repeats() && record.WarningLead > 0);
        if (missed_ && missed_->next) {
            record.AlarmAt = *missed_->next;
            record.WarningPending = record.Warns;
        }
    } catch (const sysutils::ERegistryException&) {
        record.Armed = false;
        return false;
    }
    record.Armed = true;
    onDisk_ = KeptOf(record, 0);
    setLeadText(DateTimeText(record.WarningLead));
    return true;
}

std::optional<SavedAlarm::Missed> SavedAlarm::ReadMissed(double at)
{
    Missed missed;
    AlarmRepeat repeat;
    try {
        missed.kind = registry_.ReadInteger("Typ");
        missed.message = registry_.ReadString("Zprava");
        if (registry_.ReadBool("Vcas"))
            repeat = ReadRepeatKeyText(registry_.ReadString(RepeatValue), registry_.ReadFloat("Start"))
                         .value_or(AlarmRepeat{});
    } catch (const sysutils::ERegistryException&) {
        // What cannot be read counts as a single alarm of the kind read so far.
    }
    const TDateTime now = sysutils::Now();
    missed.at = MissedOccurrences(repeat, at, now, MissedListed, missed.count);
    if (repeat.Repeats())
        missed.next = NextOccurrence(repeat, now);
    return missed;
}

SavedAlarm::Kept SavedAlarm::KeptOf(const AlarmRecord& record, int cancelled)
{
    if (!(record.Armed && record.AtSetTime && cancelled == 0))
        return Kept{};
    return Kept{true,           record.WarningPending, record.AlarmMessage, record.WarningSound, record.AlarmSound,
                record.AlarmAt, record.ArmedAt,        record.WarningLead,  record.Kind,         record.Repeat};
}

bool SavedAlarm::KeepsPendingAlarm() const
{
    return onDisk_ && onDisk_->armed && onDisk_->alarmAt > sysutils::Now();
}

std::optional<MirrorFailure> SavedAlarm::MirrorAlarm(const AlarmRecord& record, int cancelled)
{
    const Kept wanted = KeptOf(record, cancelled);
    if (onDisk_ == wanted) {
        lastFailure_.reset();
        return std::nullopt;
    }
    try {
        if (StoreAlarm(record, cancelled) == StoreResult::Stored)
            return std::nullopt;
    } catch (const sysutils::ERegistryException&) {
        // Told below; the close stores again.
    }
    const os::StoreError error = registry_.LastError();
    const bool noOlderAlarm = DisarmInPlace();
    if (!wanted.armed && noOlderAlarm) {
        // The key says "no alarm", which is all a cancel or a fired alarm stores.
        failureReported_ = false;
        lastFailure_.reset();
        return std::nullopt;
    }
    lastFailure_ = MirrorFailure{error, wanted.armed, !noOlderAlarm};
    if (failureReported_)
        return std::nullopt;
    failureReported_ = true;
    return lastFailure_;
}

bool SavedAlarm::DisarmInPlace()
{
    if (onDisk_ && !onDisk_->armed)
        return true;
    const std::string key = UserKey();
    registry_.RootKey = os::RegistryRoot::LocalMachine;
    if (key.empty() || !registry_.OpenKey(key, false))
        return !onDisk_; // no key to read: only an alarm this run stored or restored is known there
    const KeyCloser closer(registry_);
    bool armed = false;
    try {
        armed = registry_.ReadBool("Alarm");
    } catch (const sysutils::ERegistryException&) {
        armed = false; // missing or of another type: a start restores nothing from it
    }
    if (armed && registry_.WriteBoolInPlace("Alarm", false) == os::InPlace::Failed)
        return false;
    onDisk_ = Kept{};
    return true;
}

SavedAlarm::StoreResult SavedAlarm::StoreAlarm(const AlarmRecord& record, int cancelled)
{
    const std::string key = UserKey();
    registry_.RootKey = os::RegistryRoot::LocalMachine;
    if (key.empty() || !registry_.OpenKey(key, true))
        return StoreResult::KeyNotOpened;
    const KeyCloser closer(registry_);
    // The values go to disk in one save: a crash or a failed write leaves the key as it was, never
    // "Alarm" = 1 over the values of an older alarm.
    registry_.BeginUpdate();
    try {
        WriteValues(record, cancelled);
    } catch (...) {
        registry_.CancelUpdate();
        throw;
    }
    registry_.CommitUpdate();
    onDisk_ = KeptOf(record, cancelled);
    failureReported_ = false;
    lastFailure_.reset();
    return StoreResult::Stored;
}

void SavedAlarm::WriteValues(const AlarmRecord& record, int cancelled)
{
    if (record.Armed && record.AtSetTime && cancelled == 0) {
        registry_.WriteBool("Alarm", true);
        registry_.WriteBool("BUpozorneni", record.WarningPending);
        registry_.WriteBool("Vcas", record.AtSetTime);
        registry_.WriteString("Zprava", record.AlarmMessage);
        registry_.WriteString("Zvuk upozorneni", record.WarningSound);
        registry_.WriteString("Zvuk alarmu", record.AlarmSound);
        registry_.WriteFloat("Kdy", record.AlarmAt);
        registry_.WriteFloat("Start", record.ArmedAt);
        registry_.WriteFloat("Upozorneni", record.WarningLead);
        registry_.WriteInteger("Typ", record.Kind);
        // Written with every alarm once the key has one, so that an earlier alarm's repeat never
        // stays behind; a key that never held a repeat keeps the Parts' values alone.
        if (record.Repeat.Repeats() || registry_.ValueExists(RepeatValue))
            registry_.WriteString(RepeatValue, RepeatKeyText(record.Repeat, record.ArmedAt));
    } else {
        registry_.WriteBool("Alarm", false);
    }
}

} // namespace tavenor
