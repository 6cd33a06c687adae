#pragma once

#include <QDBusMessage>
#include <QList>
#include <QString>
#include <QVariant>

#include <memory>
#include <string>
#include <vector>

namespace os {
class TemporaryFolder;
}

namespace tavenor::testing {

class ChildProcess;

// A private session bus for one test, with mock services of the tests' own (python3-dbusmock
// templates from tests/support/mocks) on it: the desktop portal, the user's service manager.
// The constructor starts a dbus-daemon on a socket in a temporary folder, with no services it
// would start on demand (nothing of the machine's own ever comes up on it), and points
// DBUS_SESSION_BUS_ADDRESS at it for this process and its children; the destructor stops the
// mocks and the bus and puts the variable back. Throws std::runtime_error (with the daemon's or
// the mock's output) when something does not come up.
//
//     PrivateSessionBus session;
//     session.StartMock(PrivateSessionBus::Mock::Portal);
//     ... code under test calls org.freedesktop.portal.Inhibit ...
//     QDBusMessage list = session.Call("org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
//                                      "org.freedesktop.DBus.Mock", "ListInhibitions");
class PrivateSessionBus {
public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    // The mocks (templates in tests/support/mocks): the desktop portal's Inhibit, the user's
    // service manager with transient units, gnome-session's inhibitions and the freedesktop
    // PowerManagement inhibitions.
    enum class Mock { Portal, UserServiceManager, GnomeSession, PowerManagement };

    const std::string& Address() const { return address_; }
    bool IsSessionBus() const;

    // Starts the mock and returns once it answers calls of its own (a method its template adds
    // and the property the template sets last): from then on every method of it is there.
    // `launcher` goes before the mock's command line (e.g. setpriv with fewer capabilities).
    void StartMock(Mock mock, const std::vector<std::string>& launcher = {});
    // Stops every mock started.
    void StopMocks();

    // A call on this bus, waited for (5 s at most).
    QDBusMessage Call(const QString& service, const QString& path, const QString& interface, const QString& method,
                      const QList<QVariant>& arguments = {}) const;

private:
    void Cleanup();

    std::unique_ptr<os::TemporaryFolder> folder_;
    std::string address_;
    std::string busName_;
    std::string previousAddress_;
    bool hadPreviousAddress_ = false;
    std::unique_ptr<ChildProcess> daemon_;
    std::vector<std::unique_ptr<ChildProcess>> mocks_;
};

} // namespace tavenor::testing
