#include "platform/systemd/SystemdWakeTimer.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QList>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>

#include "platform/sysutils/DateTime.h"

namespace systemdbus {

// The shapes of StartTransientUnit's arguments.
struct Property {
    QString name;
    QDBusVariant value;
};
using Properties = QList<Property>;

struct AuxUnit {
    QString name;
    Properties properties;
};
using AuxUnits = QList<AuxUnit>;

struct CalendarSpec {
    QString base;
    QString spec;
};
using CalendarSpecs = QList<CalendarSpec>;

struct ExecCommand {
    QString path;
    QStringList argv;
    bool ignoreFailure = false;
};
using ExecCommands = QList<ExecCommand>;

QDBusArgument& operator<<(QDBusArgument& out, const Property& p)
{
    out.beginStructure();
    out << p.name << p.value;
    out.endStructure();
    return out;
}
const QDBusArgument& operator>>(const QDBusArgument& in, Property& p)
{
    in.beginStructure();
    in >> p.name >> p.value;
    in.endStructure();
    return in;
}
QDBusArgument& operator<<(QDBusArgument& out, const AuxUnit& u)
{
    out.beginStructure();
    out << u.name << u.properties;
    out.endStructure();
    return out;
}
const QDBusArgument& operator>>(const QDBusArgument& in, AuxUnit& u)
{
    in.beginStructure();
    in >> u.name >> u.properties;
    in.endStructure();
    return in;
}
QDBusArgument& operator<<(QDBusArgument& out, const CalendarSpec& c)
{
    out.beginStructure();
    out << c.base << c.spec;
    out.endStructure();
    return out;
}
const QDBusArgument& operator>>(const QDBusArgument& in, CalendarSpec& c)
{
    in.beginStructure();
    in >> c.base >> c.spec;
    in.endStructure();
    return in;
}
QDBusArgument& operator<<(QDBusArgument& out, const ExecCommand& e)
{
    out.beginStructure();
    out << e.path << e.argv << e.ignoreFailure;
    out.endStructure();
    return out;
}
const QDBusArgument& operator>>(const QDBusArgument& in, ExecCommand& e)
{
    in.beginStructure();
    in >> e.path >> e.argv >> e.ignoreFailure;
    in.endStructure();
    return in;
}

} // namespace systemdbus

Q_DECLARE_METATYPE(systemdbus::Property)
Q_DECLARE_METATYPE(systemdbus::AuxUnit)
Q_DECLARE_METATYPE(systemdbus::CalendarSpec)
Q_DECLARE_METATYPE(systemdbus::ExecCommand)

namespace os {

namespace {

using namespace systemdbus;

constexpr int CallBoundMs = 2000;
constexpr int CapWakeAlarm = 35;
constexpr const char* ManagerName = "org.freedesktop.systemd1";
constexpr const char* ManagerPath = "/org/freedesktop/systemd1";
constexpr const char* ManagerInterface = "org.freedesktop.systemd1.Manager";

void RegisterTypes()
{
    static const bool registered = [] {
        qDBusRegisterMetaType<Property>();
        qDBusRegisterMetaType<Properties>();
        qDBusRegisterMetaType<AuxUnit>();
        qDBusRegisterMetaType<AuxUnits>();
        qDBusRegisterMetaType<CalendarSpec>();
        qDBusRegisterMetaType<CalendarSpecs>();
        qDBusRegisterMetaType<ExecCommand>();
        qDBusRegisterMetaType<ExecCommands>();
        return true;
    }();
    (void)registered;
}

template <class T>
Property Prop(const char* name, const T& value)
{
    return Property{QString::fromLatin1(name), QDBusVariant(QVariant::fromValue(value))};
}

// One connection to the session bus for one use, by the address as it is now.
class SessionBus {
public:
    SessionBus() : name_(QStringLiteral("tavenor-wake-%1").arg(counter_++))
    {
        const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        connection_ = address && *address ? QDBusConnection::connectToBus(QString::fromUtf8(address), name_)
                                          : QDBusConnection::connectToBus(QDBusConnection::SessionBus, name_);
    }
    ~SessionBus() { QDBusConnection::disconnectFromBus(name_); }
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    bool Connected() const { return connection_.isConnected(); }
    QDBusMessage Call(const QDBusMessage& message) { return connection_.call(message, QDBus::Block, CallBoundMs); }

    QDBusMessage Manager(const char* method, const QList<QVariant>& arguments)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(ManagerName), QString::fromLatin1(ManagerPath),
                                                           QString::fromLatin1(ManagerInterface),
                                                           QString::fromLatin1(method));
        call.setArguments(arguments);
        return Call(call);
    }

private:
    static inline std::atomic<int> counter_{0};
    QString name_;
    QDBusConnection connection_{QString()};
};

// Whether the process holds CAP_WAKE_ALARM among its effective capabilities.
bool MayWakeTheSystem(uint pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("CapEff:", 0) != 0)
            continue;
        const unsigned long long effective = std::strtoull(line.c_str() + 7, nullptr, 16);
        return (effective >> CapWakeAlarm) & 1U;
    }
    return false;
}

// The user's service manager is on the bus and may wake the system.
bool ManagerCanWake(SessionBus& bus)
{
    QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                                      QStringLiteral("org.freedesktop.DBus"),
                                                      QStringLiteral("GetConnectionUnixProcessID"));
    ask << QString::fromLatin1(ManagerName);
    const QDBusMessage reply = bus.Call(ask);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    return MayWakeTheSystem(reply.arguments().constFirst().toUInt());
}

// Stops the units of an earlier timer, ours or a run's that ended without it; a unit that is not
// there is what is wanted.
void StopUnits(SessionBus& bus)
{
    for (const char* unit : {WakeTimerUnit, WakeServiceUnit}) {
        bus.Manager("StopUnit", {QString::fromLatin1(unit), QStringLiteral("replace")});
        bus.Manager("ResetFailedUnit", {QString::fromLatin1(unit)});
    }
}

} // namespace

std::string SystemdWakeTimer::UtcCalendar(sysutils::TDateTime at)
{
    const sysutils::CalendarDate date = sysutils::DecodeDate(at);
    const sysutils::TimeOfDay time = sysutils::DecodeTime(at);
    std::tm local{};
    local.tm_year = date.year - 1900;
    local.tm_mon = date.month - 1;
    local.tm_mday = date.day;
    local.tm_hour = time.hour;
    local.tm_min = time.minute;
    local.tm_sec = time.second;
    local.tm_isdst = -1; // the zone's rules decide, also on the day the clocks change
    const std::time_t instant = std::mktime(&local);
    std::tm utc{};
    if (instant == static_cast<std::time_t>(-1) || !gmtime_r(&instant, &utc))
        return std::string();
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d UTC", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
    return text;
}

void SystemdWakeTimer::Set(sysutils::TDateTime at, const std::string& description)
{
    RegisterTypes();
    const std::string calendar = UtcCalendar(at);
    SessionBus bus;
    if (!bus.Connected() || calendar.empty())
        return;
    if (!ManagerCanWake(bus)) {
        StopUnits(bus);
        return;
    }
    StopUnits(bus);

    const QString what = QString::fromStdString(description);
    const Properties timer = {
        Prop("Description", what),
        Prop("TimersCalendar", CalendarSpecs{{QStringLiteral("OnCalendar"), QString::fromStdString(calendar)}}),
        Prop("WakeSystem", true),
        Prop("AccuracyUSec", qulonglong(1000000)),
        Prop("RemainAfterElapse", false),
    };
    const AuxUnits aux = {{QString::fromLatin1(WakeServiceUnit),
                           {Prop("Description", what), Prop("Type", QStringLiteral("oneshot")),
                            Prop("ExecStart", ExecCommands{{QStringLiteral("/bin/true"),
                                                            {QStringLiteral("/bin/true")}, false}})}}};
    const QList<QVariant> arguments = {QString::fromLatin1(WakeTimerUnit), QStringLiteral("replace"),
                                       QVariant::fromValue(timer), QVariant::fromValue(aux)};
    // A unit just stopped may still be loaded a moment: asked again a few times, briefly.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const QDBusMessage reply = bus.Manager("StartTransientUnit", arguments);
        if (reply.type() != QDBusMessage::ErrorMessage
            || reply.errorName() != QLatin1String("org.freedesktop.systemd1.UnitExists"))
            return;
        QThread::msleep(50);
    }
}

void SystemdWakeTimer::Clear()
{
    SessionBus bus;
    if (bus.Connected())
        StopUnits(bus);
}

} // namespace os
