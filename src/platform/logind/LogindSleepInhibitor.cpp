#include "platform/logind/LogindSleepInhibitor.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QString>
#include <QVariantMap>

#include <atomic>
#include <cstdlib>
#include <optional>
#include <unistd.h>

#include "platform/logind/ServiceHold.h"

namespace os {

namespace {

constexpr const char* DefaultSystemBusAddress = "unix:path=/run/dbus/system_bus_socket";
// The application id gnome-session shows beside the hold, as the desktop entry names the program.
constexpr const char* ApplicationId = "cz.orvelin.Tavenor";
// gnome-session's and the portal's flag for suspending; logout (1), user switch (2) and idle (8)
// stay allowed.
constexpr uint SuspendFlag = 4;
// How long the program's end waits for a bus to take the calls that let go.
constexpr int EndBoundMs = 500;

QString SystemBusAddress()
{
    const char* address = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
    return QString::fromUtf8(address && *address ? address : DefaultSystemBusAddress);
}

QString ConnectionName(const char* what)
{
    static std::atomic<int> counter{0};
    return QStringLiteral("tavenor-%1-%2").arg(QString::fromLatin1(what)).arg(counter++);
}

QDBusMessage Call(const char* service, const char* path, const char* interface, const char* method)
{
    return QDBusMessage::createMethodCall(QString::fromLatin1(service), QString::fromLatin1(path),
                                          QString::fromLatin1(interface), QString::fromLatin1(method));
}

QVariant FirstArgument(const QDBusMessage& reply)
{
    return reply.arguments().isEmpty() ? QVariant() : reply.arguments().constFirst();
}

// logind's inhibitor: the descriptor is all that holds it, and closing it lets go.
HoldService Logind()
{
    return {QStringLiteral("org.freedesktop.login1"),
            [](const QString& reason) {
                QDBusMessage call = Call("org.freedesktop.login1", "/org/freedesktop/login1",
                                         "org.freedesktop.login1.Manager", "Inhibit");
                call << QStringLiteral("sleep") << QStringLiteral("Tavenor") << reason << QStringLiteral("block");
                return call;
            },
            [](const QDBusMessage& reply) {
                const auto fd = FirstArgument(reply).value<QDBusUnixFileDescriptor>();
                return fd.isValid() ? QVariant::fromValue(fd) : QVariant();
            },
            [](const QVariant&) { return std::optional<QDBusMessage>(); }};
}

// A cookie the service hands out and takes back; 0 is no cookie.
QVariant Cookie(const QDBusMessage& reply)
{
    const QVariant first = FirstArgument(reply);
    return first.canConvert<uint>() && first.toUInt() != 0 ? QVariant(first.toUInt()) : QVariant();
}

HoldService GnomeSession()
{
    return {QStringLiteral("org.gnome.SessionManager"),
            [](const QString& reason) {
                QDBusMessage call = Call("org.gnome.SessionManager", "/org/gnome/SessionManager",
                                         "org.gnome.SessionManager", "Inhibit");
                call << QString::fromLatin1(ApplicationId) << uint(0) << reason << SuspendFlag;
                return call;
            },
            &Cookie,
            [](const QVariant& cookie) {
                QDBusMessage call = Call("org.gnome.SessionManager", "/org/gnome/SessionManager",
                                         "org.gnome.SessionManager", "Uninhibit");
                call << cookie.toUInt();
                return std::optional<QDBusMessage>(call);
            }};
}

HoldService PowerManagement()
{
    return {QStringLiteral("org.freedesktop.PowerManagement"),
            [](const QString& reason) {
                QDBusMessage call = Call("org.freedesktop.PowerManagement", "/org/freedesktop/PowerManagement/Inhibit",
                                         "org.freedesktop.PowerManagement.Inhibit", "Inhibit");
                call << QStringLiteral("Tavenor") << reason;
                return call;
            },
            &Cookie,
            [](const QVariant& cookie) {
                QDBusMessage call = Call("org.freedesktop.PowerManagement", "/org/freedesktop/PowerManagement/Inhibit",
                                         "org.freedesktop.PowerManagement.Inhibit", "UnInhibit");
                call << cookie.toUInt();
                return std::optional<QDBusMessage>(call);
            }};
}

// The portal answers with its request at once and says later, in the request's Response, what it
// made of it; inside a sandbox nothing can ask the service behind it, so the request is the hold.
HoldService Portal()
{
    return {QStringLiteral("org.freedesktop.portal.Desktop"),
            [](const QString& reason) {
                QDBusMessage call = Call("org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                                         "org.freedesktop.portal.Inhibit", "Inhibit");
                QVariantMap options;
                options.insert(QStringLiteral("reason"), reason);
                call << QString() << SuspendFlag << options;
                return call;
            },
            [](const QDBusMessage& reply) {
                const QString path = FirstArgument(reply).value<QDBusObjectPath>().path();
                return path.isEmpty() ? QVariant() : QVariant(path);
            },
            [](const QVariant& request) {
                return std::optional<QDBusMessage>(QDBusMessage::createMethodCall(
                    QStringLiteral("org.freedesktop.portal.Desktop"), request.toString(),
                    QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Close")));
            }};
}

// Makes sure a bus has what was sent on the connection: the bus answers a call of its own only
// after it has read everything sent before it. Bounded, for a bus that has stopped answering.
void Flush(const QString& connection)
{
    QDBusConnection bus(connection);
    if (bus.isConnected())
        bus.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                                QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping")),
                 QDBus::Block, EndBoundMs);
}

} // namespace

// One connection to each bus for as long as the inhibitor lives; the services that watch their
// callers (gnome-session, PowerDevil, the portal) also let go when it closes.
struct LogindSleepInhibitor::Connections {
    QString system = ConnectionName("system");
    QString session = ConnectionName("session");

    Connections()
    {
        QDBusConnection::connectToBus(SystemBusAddress(), system);
        // The session bus by its address as it is now (libdbus keeps the first address it read
        // for its own session-bus connections); without one, the bus that libdbus would find.
        const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        if (address && *address)
            QDBusConnection::connectToBus(QString::fromUtf8(address), session);
        else
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, session);
    }
    ~Connections()
    {
        Flush(system);
        Flush(session);
        QDBusConnection::disconnectFromBus(system);
        QDBusConnection::disconnectFromBus(session);
    }
};

struct LogindSleepInhibitor::Named {
    std::string name;
    std::unique_ptr<ServiceHold> hold;
};

LogindSleepInhibitor::LogindSleepInhibitor(DesktopHolds desktop) : desktop_(desktop) {}

void LogindSleepInhibitor::Connect()
{
    if (connections_)
        return;
    connections_ = std::make_unique<Connections>();
    const QDBusConnection system(connections_->system);
    const QDBusConnection session(connections_->session);
    holds_.push_back({"logind", std::make_unique<ServiceHold>(system, Logind())});
    const bool sandboxed =
        desktop_ == DesktopHolds::Sandboxed || (desktop_ == DesktopHolds::AsTheSandboxAllows && InSandbox());
    if (sandboxed) {
        holds_.push_back({"portal", std::make_unique<ServiceHold>(session, Portal())});
    } else {
        holds_.push_back({"gnome-session", std::make_unique<ServiceHold>(session, GnomeSession())});
        holds_.push_back({"PowerManagement", std::make_unique<ServiceHold>(session, PowerManagement())});
    }
}

LogindSleepInhibitor::~LogindSleepInhibitor()
{
    for (Named& named : holds_)
        named.hold->LetGoNow();
    holds_.clear();
    connections_.reset();
}

void LogindSleepInhibitor::Hold(const std::string& reason)
{
    Connect();
    const QString why = QString::fromStdString(reason);
    for (Named& named : holds_)
        named.hold->Want(why);
}

void LogindSleepInhibitor::Release()
{
    for (Named& named : holds_)
        named.hold->Want(QString());
}

std::vector<std::string> LogindSleepInhibitor::Holding() const
{
    std::vector<std::string> holding;
    for (const Named& named : holds_)
        if (!named.hold->Held().isEmpty())
            holding.push_back(named.name);
    return holding;
}

bool LogindSleepInhibitor::Settled() const
{
    for (const Named& named : holds_)
        if (!named.hold->Settled())
            return false;
    return true;
}

bool LogindSleepInhibitor::InSandbox()
{
    const char* snap = std::getenv("SNAP");
    return access("/.flatpak-info", F_OK) == 0 || (snap && *snap);
}

} // namespace os
