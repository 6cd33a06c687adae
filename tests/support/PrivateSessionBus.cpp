#include "support/PrivateSessionBus.h"

#include <QDBusConnection>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>
#include <unistd.h>

#include "platform/os/TemporaryFolder.h"
#include "support/ChildProcess.h"
#include "support/ServiceReady.h"

#ifndef TAVENOR_TEST_MOCKS_DIR
#error "TAVENOR_TEST_MOCKS_DIR must name tests/support/mocks"
#endif

namespace tavenor::testing {

namespace {

using namespace std::chrono_literals;

constexpr auto StartBound = 60s;
constexpr int CallTimeoutMs = 5000;

// A session bus with no services to start on demand: a call for a mocked name that comes before
// its mock (or with no mock at all, as a test of a missing service has it) must find no one,
// never start whatever the machine has installed under that name (a real portal, say), which
// would then own the name in the mock's place.
constexpr const char* BusConfig = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=@SOCKET@</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

std::string ReadAll(const std::string& path)
{
    std::ifstream file(path);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

} // namespace

PrivateSessionBus::PrivateSessionBus()
{
    static std::atomic<int> counter{0};
    busName_ = "tavenor-private-session-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    folder_ = std::make_unique<os::TemporaryFolder>("tavenor-session-bus");
    const std::string socket = folder_->Path() + "/session_bus_socket";
    address_ = "unix:path=" + socket;
    if (const char* previous = std::getenv("DBUS_SESSION_BUS_ADDRESS")) {
        hadPreviousAddress_ = true;
        previousAddress_ = previous;
    }
    setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
    try {
        const std::string config = folder_->Path() + "/session.conf";
        std::string text = BusConfig;
        text.replace(text.find("@SOCKET@"), 8, socket);
        std::ofstream(config) << text;
        const std::string log = folder_->Path() + "/dbus-daemon.log";
        daemon_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{"dbus-daemon", "--config-file=" + config, "--nofork", "--nopidfile"}, log);
        const auto deadline = std::chrono::steady_clock::now() + StartBound;
        for (;;) {
            QDBusConnection bus = QDBusConnection::connectToBus(QString::fromStdString(address_),
                                                                QString::fromStdString(busName_));
            if (bus.isConnected())
                break;
            QDBusConnection::disconnectFromBus(QString::fromStdString(busName_));
            if (std::chrono::steady_clock::now() > deadline || !daemon_->Running())
                throw std::runtime_error("PrivateSessionBus: the dbus-daemon did not come up: " + ReadAll(log));
            std::this_thread::sleep_for(20ms);
        }
    } catch (...) {
        Cleanup();
        throw;
    }
}

PrivateSessionBus::~PrivateSessionBus()
{
    Cleanup();
}

void PrivateSessionBus::Cleanup()
{
    QDBusConnection::disconnectFromBus(QString::fromStdString(busName_));
    mocks_.clear();
    daemon_.reset();
    if (hadPreviousAddress_)
        setenv("DBUS_SESSION_BUS_ADDRESS", previousAddress_.c_str(), 1);
    else
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
    folder_.reset();
}

bool PrivateSessionBus::IsSessionBus() const
{
    const char* current = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    return current && current == address_ && daemon_ && daemon_->Running();
}

void PrivateSessionBus::StartMock(Mock which, const std::vector<std::string>& launcher)
{
    struct Template {
        const char* file;
        const char* busName;
        std::vector<ReadinessCall> ready;
    };
    const QString mockInterface = QStringLiteral("org.freedesktop.DBus.Mock");
    const auto shapeOf = [&mockInterface](Mock mock) -> Template {
        switch (mock) {
        case Mock::Portal: {
            const QString portal = QStringLiteral("/org/freedesktop/portal/desktop");
            return {"portal.py",
                    "org.freedesktop.portal.Desktop",
                    {{portal, mockInterface, QStringLiteral("ListInhibitions"), {}},
                     PropertyGet(portal, QStringLiteral("org.freedesktop.portal.Inhibit"), QStringLiteral("version"))}};
        }
        case Mock::UserServiceManager: {
            const QString manager = QStringLiteral("/org/freedesktop/systemd1");
            return {"systemd_user.py",
                    "org.freedesktop.systemd1",
                    {{manager, mockInterface, QStringLiteral("Units"), {}},
                     PropertyGet(manager, QStringLiteral("org.freedesktop.systemd1.Manager"), QStringLiteral("Version"))}};
        }
        case Mock::GnomeSession: {
            const QString manager = QStringLiteral("/org/gnome/SessionManager");
            return {"gnome_session.py",
                    "org.gnome.SessionManager",
                    {{manager, mockInterface, QStringLiteral("ListInhibitions"), {}},
                     {manager, mockInterface, QStringLiteral("HeldAnswers"), {}}}};
        }
        case Mock::PowerManagement: {
            const QString inhibit = QStringLiteral("/org/freedesktop/PowerManagement/Inhibit");
            return {"power_management.py",
                    "org.freedesktop.PowerManagement",
                    {{inhibit, mockInterface, QStringLiteral("ListInhibitions"), {}},
                     {inhibit, mockInterface, QStringLiteral("HeldAnswers"), {}}}};
        }
        }
        throw std::invalid_argument("PrivateSessionBus: unknown mock");
    };
    const Template shape = shapeOf(which);

    const std::string log = folder_->Path() + "/" + shape.file + ".log";
    std::vector<std::string> argv = launcher;
    for (const std::string& part : {std::string("/usr/bin/python3"), std::string("-m"), std::string("dbusmock"),
                                    std::string("--session"), std::string("--template"),
                                    std::string(TAVENOR_TEST_MOCKS_DIR) + "/" + shape.file})
        argv.push_back(part);
    mocks_.push_back(std::make_unique<ChildProcess>(argv, log));
    AwaitAnswers(QDBusConnection(QString::fromStdString(busName_)), QString::fromLatin1(shape.busName), shape.ready,
                 *mocks_.back(), std::string("PrivateSessionBus: the mock ") + shape.file, log);
}

void PrivateSessionBus::StopMocks()
{
    mocks_.clear();
}

QDBusMessage PrivateSessionBus::Call(const QString& service, const QString& path, const QString& interface,
                                     const QString& method, const QList<QVariant>& arguments) const
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
    call.setArguments(arguments);
    return QDBusConnection(QString::fromStdString(busName_)).call(call, QDBus::Block, CallTimeoutMs);
}

} // namespace tavenor::testing
