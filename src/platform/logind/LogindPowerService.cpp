#include "platform/logind/LogindPowerService.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QString>

#include <atomic>
#include <cstdlib>

namespace os {

namespace {

constexpr const char* LogindName = "org.freedesktop.login1";
constexpr const char* ManagerPath = "/org/freedesktop/login1";
constexpr const char* ManagerInterface = "org.freedesktop.login1.Manager";
constexpr const char* SessionInterface = "org.freedesktop.login1.Session";

// Long enough for logind to start a shutdown job or for polkit to decide; a request that takes
// longer is reported as not done.
constexpr int RequestTimeoutMs = 25000;
constexpr int QuestionTimeoutMs = 5000;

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
    std::string Failure() const
    {
        const QDBusError error = connection_.lastError();
        QString text = error.message().isEmpty() ? error.name() : error.message();
        return ("Systémová sběrnice D-Bus není dostupná (" + text + ")").toStdString();
    }

    QDBusMessage Call(const QDBusMessage& message, int timeoutMs)
    {
        return connection_.call(message, QDBus::Block, timeoutMs);
    }

private:
    static inline std::atomic<int> counter_{0};
    QString name_;
    QDBusConnection connection_;
};

// The error's own message, or its name when it came without one.
std::string ReasonOf(const QDBusMessage& reply)
{
    const QString message = reply.errorMessage();
    return (message.isEmpty() ? reply.errorName() : message).toStdString();
}

PowerOutcome OutcomeOf(const QDBusMessage& reply)
{
    if (reply.type() == QDBusMessage::ReplyMessage)
        return {true, {}};
    if (reply.type() == QDBusMessage::ErrorMessage)
        return {false, ReasonOf(reply)};
    return {false, "logind neodpověděl"};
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
PowerOutcome TerminateOwnSession(SystemBusConnection& bus)
{
    QDBusMessage getSession = QDBusMessage::createMethodCall(LogindName, ManagerPath, ManagerInterface,
                                                             QStringLiteral("GetSession"));
    getSession << QStringLiteral("auto");
    const QDBusMessage found = bus.Call(getSession, RequestTimeoutMs);
    if (found.type() != QDBusMessage::ReplyMessage)
        return OutcomeOf(found);
    if (found.arguments().isEmpty() || found.arguments().constFirst().userType() != qMetaTypeId<QDBusObjectPath>())
        return {false, "logind neoznámil relaci (GetSession vrátil nečekanou odpověď)"};
    const QString sessionPath = found.arguments().constFirst().value<QDBusObjectPath>().path();

    const QDBusMessage terminate = QDBusMessage::createMethodCall(LogindName, sessionPath, SessionInterface,
                                                                  QStringLiteral("Terminate"));
    return OutcomeOf(bus.Call(terminate, RequestTimeoutMs));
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
    const QDBusMessage reply = bus.Call(ask, QuestionTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
        && reply.arguments().constFirst().toBool();
}

PowerOutcome LogindPowerService::Request(PowerRequest request)
{
    SystemBusConnection bus;
    if (!bus.Connected())
        return {false, bus.Failure()};
    if (request == PowerRequest::LogOff)
        return TerminateOwnSession(bus);

    const char* method = ManagerMethodOf(request);
    if (!method)
        return {false, "neznámý požadavek"};
    QDBusMessage call = QDBusMessage::createMethodCall(LogindName, ManagerPath, ManagerInterface,
                                                       QString::fromLatin1(method));
    // The only argument is "interactive": false, so that polkit refuses rather than prompts.
    call << false;
    return OutcomeOf(bus.Call(call, RequestTimeoutMs));
}

} // namespace os
