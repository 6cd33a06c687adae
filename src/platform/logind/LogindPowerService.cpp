#include "platform/logind/LogindPowerService.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QString>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>

#include "platform/logind/LogindErrors.h"

namespace os {

namespace {

constexpr const char* LogindName = "org.freedesktop.login1";
constexpr const char* ManagerPath = "/org/freedesktop/login1";
constexpr const char* ManagerInterface = "org.freedesktop.login1.Manager";
constexpr const char* SessionInterface = "org.freedesktop.login1.Session";

// Long enough for logind to start a shutdown job or for polkit to decide; a request that takes
// longer is reported as not done. Logging off makes two calls within the one bound.
constexpr std::chrono::milliseconds ClosingBound = std::chrono::seconds(10);
constexpr std::chrono::milliseconds PrivilegeBound = std::chrono::seconds(10);
// logind answers Suspend once the sleep has been started, after the programs that delay sleep
// have had their say. The bound is counted on the monotonic clock, which stands still while
// the machine sleeps, so it never runs out during the sleep itself.
constexpr std::chrono::milliseconds StandbyBound = std::chrono::minutes(2);

// What libdbus uses when DBUS_SYSTEM_BUS_ADDRESS is not set.
constexpr const char* DefaultSystemBusAddress = "unix:path=/run/dbus/system_bus_socket";

// The system bus's address, read at each use. Connecting by address rather than through Qt's
// shared system-bus connection keeps a bus that restarted (or, in the tests, a new private one)
// from being hidden behind a dead cached connection.
QString SystemBusAddress()
{
    const char* address = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
    return QString::fromUtf8(address && *address ? address : DefaultSystemBusAddress);
}

// Waits for the answer to a call. On the application's thread the message loop runs meanwhile,
// as in a modal wait: timers, repaints and posted work go on, while the user's input to the
// windows is held back until the answer is in (the windows must not act on a request that is
// still out). Without an application object (tools, some tests) it simply blocks; the call's
// own timeout bounds both.
QDBusMessage AwaitReply(QDBusPendingCall pending)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (application && QThread::currentThread() == application->thread()) {
        QDBusPendingCallWatcher watcher(pending);
        bool finished = watcher.isFinished();
        QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, [&finished] { finished = true; });
        while (!finished)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    } else {
        pending.waitForFinished();
    }
    return pending.reply();
}

// One private connection for the length of one question to the bus; closed when it goes.
class SystemBusConnection {
public:
    SystemBusConnection()
        : name_(QStringLiteral("tavenor-logind-%1").arg(counter_++)),
          connection_(QDBusConnection::connectToBus(SystemBusAddress(), name_))
    {
    }
    ~SystemBusConnection() { QDBusConnection::disconnectFromBus(name_); }
    SystemBusConnection(const SystemBusConnection&) = delete;
    SystemBusConnection& operator=(const SystemBusConnection&) = delete;

    bool Connected() const { return connection_.isConnected(); }
    PowerOutcome Failure() const
    {
        const QDBusError error = connection_.lastError();
        PowerOutcome outcome = LogindFailure(error.name().toStdString(), error.message().toStdString());
        // Whatever kept the connection from being made, the bus is not there for us.
        outcome.failure = PowerFailure::BusAbsent;
        return outcome;
    }

    // Sends the call and waits for its answer, at most `timeout`; the bus itself answers with
    // NoReply when the time is up.
    QDBusMessage Call(const QDBusMessage& message, std::chrono::milliseconds timeout)
    {
        return AwaitReply(connection_.asyncCall(message, static_cast<int>(timeout.count())));
    }

private:
    static inline std::atomic<int> counter_{0};
    QString name_;
    QDBusConnection connection_;
};

PowerOutcome OutcomeOf(const QDBusMessage& reply)
{
    if (reply.type() == QDBusMessage::ReplyMessage)
        return {};
    if (reply.type() == QDBusMessage::ErrorMessage)
        return LogindFailure(reply.errorName().toStdString(), reply.errorMessage().toStdString());
    return {PowerFailure::NoReply, {}};
}

// Manager methods that take only the "interactive" flag.
const char* ManagerMethodOf(PowerRequest request)
{
    switch (request) {
    case PowerRequest::Standby:
        return "Suspend";
    case PowerRequest::Restart:
        return "Reboot";
    case PowerRequest::PowerOff:
        return "PowerOff";
    case PowerRequest::Hibernate:
        return "Hibernate";
    case PowerRequest::LogOff:
        break;
    }
    return nullptr;
}

// Logging off ends our own session: logind resolves "auto" to the caller's session (or, for a
// caller outside any session, to the user's graphical one), and that session is told to end.
// Both calls share the one bound of a closing action.
PowerOutcome TerminateOwnSession(SystemBusConnection& bus)
{
    QElapsedTimer spent;
    spent.start();
    QDBusMessage getSession = QDBusMessage::createMethodCall(LogindName, ManagerPath, ManagerInterface,
                                                             QStringLiteral("GetSession"));
    getSession << QStringLiteral("auto");
    const QDBusMessage found = bus.Call(getSession, ClosingBound);
    if (found.type() != QDBusMessage::ReplyMessage)
        return OutcomeOf(found);
    if (found.arguments().isEmpty() || found.arguments().constFirst().userType() != qMetaTypeId<QDBusObjectPath>())
        return {PowerFailure::NoSession, "GetSession vrátil nečekanou odpověď"};
    const QString sessionPath = found.arguments().constFirst().value<QDBusObjectPath>().path();

    const std::chrono::milliseconds left =
        ClosingBound - std::chrono::milliseconds(std::min<qint64>(spent.elapsed(), ClosingBound.count()));
    if (left <= std::chrono::milliseconds::zero())
        return {PowerFailure::NoReply, {}};
    const QDBusMessage terminate = QDBusMessage::createMethodCall(LogindName, sessionPath, SessionInterface,
                                                                  QStringLiteral("Terminate"));
    return OutcomeOf(bus.Call(terminate, left));
}

} // namespace

bool LogindPowerService::Reachable()
{
    SystemBusConnection bus;
    if (!bus.Connected())
        return false;
    QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    ask << QString::fromLatin1(LogindName);
    const QDBusMessage reply = bus.Call(ask, PrivilegeBound);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
        && reply.arguments().constFirst().toBool();
}

PowerOutcome LogindPowerService::Request(PowerRequest request)
{
    SystemBusConnection bus;
    if (!bus.Connected())
        return bus.Failure();
    if (request == PowerRequest::LogOff)
        return TerminateOwnSession(bus);

    const char* method = ManagerMethodOf(request);
    if (!method)
        return {PowerFailure::NotSupported, {}};
    QDBusMessage call = QDBusMessage::createMethodCall(LogindName, ManagerPath, ManagerInterface,
                                                       QString::fromLatin1(method));
    // The only argument is "interactive": false, so that polkit refuses rather than prompts.
    call << false;
    return OutcomeOf(bus.Call(call, request == PowerRequest::Standby ? StandbyBound : ClosingBound));
}

} // namespace os
