#include "platform/systemd/SystemdWakeTimer.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QList>
#include <QString>
#include <QStringList>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <climits>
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

constexpr int CapWakeAlarm = 35;
constexpr const char* ManagerName = "org.freedesktop.systemd1";
constexpr const char* ManagerPath = "/org/freedesktop/systemd1";
constexpr const char* ManagerInterface = "org.freedesktop.systemd1.Manager";
// libdbus's "no timeout": an answer that comes late is still seen, and a timer it made is then
// stopped. A manager that goes away meanwhile is answered for by the bus, with an error.
constexpr int NoTimeout = INT_MAX;
// A unit just stopped may still be loaded a moment: asked again a few times, briefly.
constexpr int StartAttempts = 5;
constexpr int StartRetryMs = 50;
constexpr int EndBoundMs = 500;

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

QDBusMessage ManagerCall(const char* method, const QList<QVariant>& arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(ManagerName), QString::fromLatin1(ManagerPath),
                                                       QString::fromLatin1(ManagerInterface), QString::fromLatin1(method));
    call.setArguments(arguments);
    call.setAutoStartService(false);
    return call;
}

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

std::string ConnectionName()
{
    static std::atomic<int> counter{0};
    return "tavenor-wake-" + std::to_string(counter++);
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

SystemdWakeTimer::SystemdWakeTimer() : connection_(ConnectionName()), calls_(std::make_unique<QObject>())
{
    RegisterTypes();
}

SystemdWakeTimer::~SystemdWakeTimer()
{
    // Answers still out are dropped with their watchers; a timer that may be set goes.
    calls_.reset();
    QDBusConnection bus(Name());
    if (mayHoldUnit_ && bus.isConnected()) {
        SendStops(false, 0);
        bus.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                                QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping")),
                 QDBus::Block, EndBoundMs);
    }
    QDBusConnection::disconnectFromBus(Name());
}

void SystemdWakeTimer::Set(sysutils::TDateTime at, const std::string& description)
{
    Want({true, UtcCalendar(at), description});
}

void SystemdWakeTimer::Clear()
{
    Want({});
}

WakeStatus SystemdWakeTimer::Status() const
{
    return status_;
}

void SystemdWakeTimer::OnStatusChange(std::function<void()> listener)
{
    listener_ = std::move(listener);
}

bool SystemdWakeTimer::Settled() const
{
    return running_ == 0;
}

void SystemdWakeTimer::Want(Wish wish)
{
    wanted_ = std::move(wish);
    ++wish_;
    Report(wanted_.wake ? WakeStatus::Setting : WakeStatus::NotWanted);
    Step();
}

void SystemdWakeTimer::Report(WakeStatus status)
{
    if (status == status_)
        return;
    status_ = status;
    if (listener_) {
        // A copy: the listener may replace itself.
        const std::function<void()> listener = listener_;
        listener();
    }
}

QString SystemdWakeTimer::Name() const
{
    return QString::fromStdString(connection_);
}

bool SystemdWakeTimer::Connected()
{
    if (QDBusConnection(Name()).isConnected())
        return true;
    // Not there yet, or gone: looked for afresh, by the session bus's address as it is now
    // (libdbus keeps the first address it read for its own session-bus connections).
    QDBusConnection::disconnectFromBus(Name());
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const QDBusConnection bus = address && *address
                                    ? QDBusConnection::connectToBus(QString::fromUtf8(address), Name())
                                    : QDBusConnection::connectToBus(QDBusConnection::SessionBus, Name());
    return bus.isConnected();
}

void SystemdWakeTimer::Send(const QDBusMessage& call, std::function<void(const QDBusMessage&)> answered)
{
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection(Name()).asyncCall(call, NoTimeout), calls_.get());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, calls_.get(),
                     [answered = std::move(answered)](QDBusPendingCallWatcher* finished) {
                         finished->deleteLater();
                         answered(finished->reply());
                     });
}

// A run: who the manager is and whether it may wake (for a wake only), the stops, and the start.
void SystemdWakeTimer::Step()
{
    if (running_ != 0)
        return;
    const int run = wish_;
    if (!Connected()) {
        Report(wanted_.wake ? WakeStatus::NoService : WakeStatus::NotWanted);
        return;
    }
    running_ = run;
    if (!wanted_.wake) {
        SendStops(true, run);
        return;
    }
    QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                                      QStringLiteral("org.freedesktop.DBus"),
                                                      QStringLiteral("GetConnectionUnixProcessID"));
    ask << QString::fromLatin1(ManagerName);
    Send(ask, [this, run](const QDBusMessage& reply) {
        if (run != wish_) {
            Finish(run, status_);
            return;
        }
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            Finish(run, WakeStatus::NoService);
            return;
        }
        if (!MayWakeTheSystem(reply.arguments().constFirst().toUInt()))
            Report(WakeStatus::NoWakePermission);
        // Also without the permission: a timer an earlier run left set goes.
        SendStops(true, run);
    });
}

// Stops the units of an earlier timer, ours or a run's that ended without it; a unit that is not
// there is what is wanted. The manager answers a connection's calls in order: the last answer
// says that all are done.
void SystemdWakeTimer::SendStops(bool withAnswers, int run)
{
    QDBusConnection bus(Name());
    const QList<QDBusMessage> calls = {
        ManagerCall("StopUnit", {QString::fromLatin1(WakeTimerUnit), QStringLiteral("replace")}),
        ManagerCall("StopUnit", {QString::fromLatin1(WakeServiceUnit), QStringLiteral("replace")}),
        ManagerCall("ResetFailedUnit", {QString::fromLatin1(WakeTimerUnit)}),
        ManagerCall("ResetFailedUnit", {QString::fromLatin1(WakeServiceUnit)}),
    };
    for (int i = 0; i < calls.size(); ++i) {
        if (withAnswers && i == calls.size() - 1)
            Send(calls[i], [this, run](const QDBusMessage&) { Stopped(run); });
        else
            bus.send(calls[i]);
    }
}

void SystemdWakeTimer::Stopped(int run)
{
    mayHoldUnit_ = false;
    if (run != wish_ || !wanted_.wake) {
        Finish(run, wanted_.wake ? status_ : WakeStatus::NotWanted);
        return;
    }
    if (status_ == WakeStatus::NoWakePermission) {
        Finish(run, WakeStatus::NoWakePermission);
        return;
    }
    if (wanted_.calendar.empty()) {
        Finish(run, WakeStatus::Refused);
        return;
    }
    Start(run, 1);
}

void SystemdWakeTimer::Start(int run, int attempt)
{
    const QString description = QString::fromStdString(wanted_.description);
    const Properties timer = {
        Prop("Description", description),
        Prop("TimersCalendar", CalendarSpecs{{QStringLiteral("OnCalendar"), QString::fromStdString(wanted_.calendar)}}),
        Prop("WakeSystem", true),
        Prop("AccuracyUSec", qulonglong(1000000)),
        Prop("RemainAfterElapse", false),
    };
    const AuxUnits aux = {{QString::fromLatin1(WakeServiceUnit),
                           {Prop("Description", description), Prop("Type", QStringLiteral("oneshot")),
                            Prop("ExecStart", ExecCommands{{QStringLiteral("/bin/true"),
                                                            {QStringLiteral("/bin/true")}, false}})}}};
    mayHoldUnit_ = true;
    Send(ManagerCall("StartTransientUnit", {QString::fromLatin1(WakeTimerUnit), QStringLiteral("replace"),
                                            QVariant::fromValue(timer), QVariant::fromValue(aux)}),
         [this, run, attempt](const QDBusMessage& reply) {
             if (reply.type() == QDBusMessage::ErrorMessage
                 && reply.errorName() == QLatin1String("org.freedesktop.systemd1.UnitExists") && run == wish_
                 && attempt < StartAttempts) {
                 QTimer::singleShot(StartRetryMs, calls_.get(), [this, run, attempt] {
                     if (run == wish_)
                         Start(run, attempt + 1);
                     else
                         Finish(run, status_);
                 });
                 return;
             }
             if (reply.type() != QDBusMessage::ReplyMessage)
                 mayHoldUnit_ = false;
             Finish(run, reply.type() == QDBusMessage::ReplyMessage ? WakeStatus::Set : WakeStatus::Refused);
         });
}

void SystemdWakeTimer::Finish(int run, WakeStatus status)
{
    running_ = 0;
    if (run != wish_) {
        // A newer wish came meanwhile: its run starts again with the stops, which also let go of
        // a timer this one may have made.
        Step();
        return;
    }
    Report(status);
}

} // namespace os
