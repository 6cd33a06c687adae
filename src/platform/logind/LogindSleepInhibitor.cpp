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

namespace os {

namespace {

constexpr int CallBoundMs = 2000;
constexpr const char* DefaultSystemBusAddress = "unix:path=/run/dbus/system_bus_socket";
// The portal's flag for suspending; logout (1), user switch (2) and idle (8) stay allowed.
constexpr uint PortalSuspendFlag = 4;

QString SystemBusAddress()
{
    const char* address = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
    return QString::fromUtf8(address && *address ? address : DefaultSystemBusAddress);
}

// The session bus by its address, read at each use (libdbus keeps the first address it read for
// its own session-bus connections); without one, the bus that libdbus would find.
QDBusConnection ConnectToSessionBus(const QString& name)
{
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address)
        return QDBusConnection::connectToBus(QString::fromUtf8(address), name);
    return QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
}

QString ConnectionName(const char* what)
{
    static std::atomic<int> counter{0};
    return QStringLiteral("tavenor-%1-%2").arg(QString::fromLatin1(what)).arg(counter++);
}

// logind's inhibitor: the descriptor is all that holds it. The connection that asked is closed
// at once; logind keeps the inhibitor as long as any copy of the descriptor is open.
std::optional<QDBusUnixFileDescriptor> TakeLogindInhibitor(const QString& reason)
{
    const QString name = ConnectionName("inhibit");
    std::optional<QDBusUnixFileDescriptor> taken;
    {
        QDBusConnection bus = QDBusConnection::connectToBus(SystemBusAddress(), name);
        if (bus.isConnected()) {
            QDBusMessage call = QDBusMessage::createMethodCall(
                QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
            call << QStringLiteral("sleep") << QStringLiteral("Tavenor") << reason << QStringLiteral("block");
            const QDBusMessage reply = bus.call(call, QDBus::Block, CallBoundMs);
            if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
                const auto fd = reply.arguments().constFirst().value<QDBusUnixFileDescriptor>();
                if (fd.isValid())
                    taken = fd;
            }
        }
    }
    QDBusConnection::disconnectFromBus(name);
    return taken;
}

} // namespace

// What one hold consists of: logind's descriptor, and the portal's request on a connection of its
// own that stays open for as long as the hold.
struct LogindSleepInhibitor::Held {
    std::optional<QDBusUnixFileDescriptor> logind;
    QString portalConnection;
    QString portalRequest;

    ~Held()
    {
        if (portalRequest.isEmpty())
            return;
        QDBusConnection bus(portalConnection);
        QDBusMessage close = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.portal.Desktop"),
                                                            portalRequest, QStringLiteral("org.freedesktop.portal.Request"),
                                                            QStringLiteral("Close"));
        bus.call(close, QDBus::Block, CallBoundMs);
        QDBusConnection::disconnectFromBus(portalConnection);
    }
};

LogindSleepInhibitor::LogindSleepInhibitor() = default;

LogindSleepInhibitor::~LogindSleepInhibitor() = default;

void LogindSleepInhibitor::Hold(const std::string& reason)
{
    const QString why = QString::fromStdString(reason);
    auto next = std::make_unique<Held>();
    next->logind = TakeLogindInhibitor(why);

    next->portalConnection = ConnectionName("portal");
    QDBusConnection bus = ConnectToSessionBus(next->portalConnection);
    if (bus.isConnected()) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
            QStringLiteral("org.freedesktop.portal.Inhibit"), QStringLiteral("Inhibit"));
        QVariantMap options;
        options.insert(QStringLiteral("reason"), why);
        call << QString() << PortalSuspendFlag << options;
        const QDBusMessage reply = bus.call(call, QDBus::Block, CallBoundMs);
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            next->portalRequest = reply.arguments().constFirst().value<QDBusObjectPath>().path();
    }
    if (next->portalRequest.isEmpty()) {
        // No portal here: its connection has nothing to keep.
        QDBusConnection::disconnectFromBus(next->portalConnection);
        next->portalConnection.clear();
    }

    // The new hold is in place before the old one goes, so that no moment is left unheld.
    held_ = std::move(next);
}

void LogindSleepInhibitor::Release()
{
    held_.reset();
}

} // namespace os
