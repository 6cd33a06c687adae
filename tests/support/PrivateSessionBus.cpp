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

#ifndef TAVENOR_TEST_MOCKS_DIR
#error "TAVENOR_TEST_MOCKS_DIR must name tests/support/mocks"
#endif

namespace tavenor::testing {

namespace {

using namespace std::chrono_literals;

constexpr auto StartBound = 10s;
constexpr int CallTimeoutMs = 5000;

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
    address_ = "unix:path=" + folder_->Path() + "/session_bus_socket";
    if (const char* previous = std::getenv("DBUS_SESSION_BUS_ADDRESS")) {
        hadPreviousAddress_ = true;
        previousAddress_ = previous;
    }
    setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
    try {
        const std::string log = folder_->Path() + "/dbus-daemon.log";
        daemon_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{"dbus-daemon", "--session", "--address=" + address_, "--nofork", "--nopidfile"},
            log);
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

void PrivateSessionBus::StartMock(const std::string& templateFile, const std::string& busName,
                                  const std::vector<std::string>& launcher)
{
    const std::string log = folder_->Path() + "/" + templateFile + ".log";
    std::vector<std::string> argv = launcher;
    for (const std::string& part : {std::string("/usr/bin/python3"), std::string("-m"), std::string("dbusmock"),
                                    std::string("--session"), std::string("--template"),
                                    std::string(TAVENOR_TEST_MOCKS_DIR) + "/" + templateFile})
        argv.push_back(part);
    mocks_.push_back(std::make_unique<ChildProcess>(argv, log));
    ChildProcess& mock = *mocks_.back();

    const auto deadline = std::chrono::steady_clock::now() + StartBound;
    while (std::chrono::steady_clock::now() < deadline && mock.Running()) {
        const QDBusMessage reply = Call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                        "NameHasOwner", {QString::fromStdString(busName)});
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
            && reply.arguments().constFirst().toBool())
            return;
        std::this_thread::sleep_for(50ms);
    }
    throw std::runtime_error("PrivateSessionBus: the mock " + templateFile + " did not come up: " + ReadAll(log));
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
