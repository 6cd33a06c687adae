#include "support/PrivateLogind.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <pwd.h>
#include <regex>
#include <stdexcept>
#include <thread>
#include <unistd.h>

#include "platform/os/TemporaryFolder.h"
#include "support/ChildProcess.h"
#include "support/ServiceReady.h"

namespace tavenor::testing {

namespace {

using namespace std::chrono_literals;

constexpr const char* LogindName = "org.freedesktop.login1";
constexpr const char* ManagerPath = "/org/freedesktop/login1";
constexpr const char* ManagerInterface = "org.freedesktop.login1.Manager";
constexpr const char* SessionInterface = "org.freedesktop.login1.Session";
constexpr const char* MockInterface = "org.freedesktop.DBus.Mock";
constexpr auto StartBound = 60s;
constexpr int CallTimeoutMs = 5000;

// A bus that anyone may use and where anyone may own any name: the tests run as whoever they
// run as, and the mock must be allowed to own logind's name.
constexpr const char* BusConfig = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=@SOCKET@</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
)";

std::string ReadAll(const std::string& path)
{
    std::ifstream file(path);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// The refusing method's body is Python run by the mock; the texts enter it only as hex, so no
// message can change the code.
std::string Hex(const std::string& text)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : text) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 0xF]);
    }
    return out;
}

struct MethodShape {
    const char* name;
    PrivateLogind::On on;
    const char* in;
    const char* out;
};

const MethodShape knownMethods[] = {
    {"PowerOff", PrivateLogind::On::Manager, "b", ""},
    {"Reboot", PrivateLogind::On::Manager, "b", ""},
    {"Suspend", PrivateLogind::On::Manager, "b", ""},
    {"Hibernate", PrivateLogind::On::Manager, "b", ""},
    {"GetSession", PrivateLogind::On::Manager, "s", "o"},
    {"Terminate", PrivateLogind::On::Session, "", ""},
    {"Inhibit", PrivateLogind::On::Manager, "ssss", "h"},
};

std::string Describe(const QVariant& value)
{
    if (value.userType() == QMetaType::Bool)
        return value.toBool() ? "true" : "false";
    if (value.userType() == QMetaType::QString)
        return "\"" + value.toString().toStdString() + "\"";
    if (value.canConvert<QDBusObjectPath>() && value.userType() == qMetaTypeId<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path().toStdString();
    return value.toString().toStdString();
}

std::string UserName()
{
    const passwd* entry = getpwuid(getuid());
    return entry ? entry->pw_name : "tester";
}

} // namespace

PrivateLogind::PrivateLogind(Logind logind)
{
    static std::atomic<int> counter{0};
    busName_ = "tavenor-private-logind-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    folder_ = std::make_unique<os::TemporaryFolder>("tavenor-logind");
    address_ = "unix:path=" + folder_->Path() + "/system_bus_socket";

    if (const char* previous = std::getenv("DBUS_SYSTEM_BUS_ADDRESS")) {
        hadPreviousAddress_ = true;
        previousAddress_ = previous;
    }
    setenv("DBUS_SYSTEM_BUS_ADDRESS", address_.c_str(), 1);
    try {
        StartBus();
        if (logind == Logind::Running) {
            StartMock();
            AddAutoSession();
        }
    } catch (...) {
        Cleanup();
        throw;
    }
}

PrivateLogind::~PrivateLogind()
{
    Cleanup();
}

void PrivateLogind::Cleanup()
{
    QDBusConnection::disconnectFromBus(QString::fromStdString(busName_));
    mock_.reset();
    daemon_.reset();
    if (hadPreviousAddress_)
        setenv("DBUS_SYSTEM_BUS_ADDRESS", previousAddress_.c_str(), 1);
    else
        unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    folder_.reset();
}

bool PrivateLogind::IsSystemBus() const
{
    const char* current = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
    return current && current == address_ && daemon_ && daemon_->Running();
}

void PrivateLogind::StartBus()
{
    const std::string config = folder_->Path() + "/system.conf";
    std::string text = BusConfig;
    text.replace(text.find("@SOCKET@"), 8, folder_->Path() + "/system_bus_socket");
    std::ofstream(config) << text;

    const std::string log = folder_->Path() + "/dbus-daemon.log";
    daemon_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"dbus-daemon", "--config-file=" + config, "--nofork", "--nopidfile"}, log);

    const auto deadline = std::chrono::steady_clock::now() + StartBound;
    while (std::chrono::steady_clock::now() < deadline && daemon_->Running()) {
        QDBusConnection bus = QDBusConnection::connectToBus(QString::fromStdString(address_),
                                                            QString::fromStdString(busName_));
        if (bus.isConnected())
            return;
        QDBusConnection::disconnectFromBus(QString::fromStdString(busName_));
        std::this_thread::sleep_for(20ms);
    }
    throw std::runtime_error("PrivateLogind: the private dbus-daemon did not come up: " + ReadAll(log));
}

void PrivateLogind::StartMock()
{
    const std::string log = folder_->Path() + "/dbusmock.log";
    mock_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"/usr/bin/python3", "-m", "dbusmock", "--system", "--template", "logind"}, log);
    // ListSessions is a method of the template's own, and its manager properties are the last
    // thing it sets up.
    AwaitAnswers(QDBusConnection(QString::fromStdString(busName_)), QString::fromLatin1(LogindName),
                 {{QString::fromLatin1(ManagerPath), QString::fromLatin1(ManagerInterface), QStringLiteral("ListSessions"), {}},
                  PropertyGet(QString::fromLatin1(ManagerPath), QString::fromLatin1(ManagerInterface),
                              QStringLiteral("PreparingForSleep"))},
                 *mock_, "PrivateLogind: the mock logind", log);
}

void PrivateLogind::AddAutoSession()
{
    QDBusConnection bus(QString::fromStdString(busName_));
    QDBusMessage add = QDBusMessage::createMethodCall(LogindName, ManagerPath, MockInterface, "AddSession");
    add << QString("c1") << QString("seat0") << static_cast<uint>(getuid()) << QString::fromStdString(UserName())
        << true;
    QDBusMessage reply = bus.call(add, QDBus::Block, CallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage)
        throw std::runtime_error("PrivateLogind: AddSession failed: " + reply.errorMessage().toStdString());

    // The template answers GetSession(id) with ".../session/<id>"; the real logind resolves
    // "auto" to the caller's own session, which here is c1.
    QDBusMessage getSession = QDBusMessage::createMethodCall(LogindName, ManagerPath, MockInterface, "AddMethod");
    getSession << QString(ManagerInterface) << QString("GetSession") << QString("s") << QString("o")
               << QString("ret = '/org/freedesktop/login1/session/' + ('c1' if args[0] == 'auto' else args[0])");
    reply = bus.call(getSession, QDBus::Block, CallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage)
        throw std::runtime_error("PrivateLogind: cannot set up GetSession: " + reply.errorMessage().toStdString());

    // The mock logs its own set-up calls too; the tests read only what came after.
    for (const char* path : {ManagerPath, SessionPath}) {
        reply = bus.call(QDBusMessage::createMethodCall(LogindName, path, MockInterface, "ClearCalls"), QDBus::Block,
                         CallTimeoutMs);
        if (reply.type() != QDBusMessage::ReplyMessage)
            throw std::runtime_error("PrivateLogind: ClearCalls failed: " + reply.errorMessage().toStdString());
    }
}

void PrivateLogind::RefuseWith(const std::string& method, const std::string& errorName, const std::string& message,
                               On on)
{
    static const std::regex errorNameSyntax("[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)+");
    if (!std::regex_match(errorName, errorNameSyntax))
        throw std::invalid_argument("PrivateLogind::RefuseWith: not a D-Bus error name: " + errorName);
    ReplaceMethod(method, on,
                  "raise dbus.exceptions.DBusException(bytes.fromhex('" + Hex(message)
                      + "').decode('utf-8'), name='" + errorName + "')");
}

void PrivateLogind::SlowDown(const std::string& method, int seconds, On on)
{
    std::string code = "__import__('time').sleep(" + std::to_string(seconds) + ")";
    if (method == "GetSession")
        code += "\nret = '/org/freedesktop/login1/session/' + ('c1' if args[0] == 'auto' else args[0])";
    if (method == "Inhibit")
        // Then an inhibitor as the template makes one: held while the descriptor handed out is open.
        code += "\nimport os\nfrom gi.repository import GLib\nfrom dbusmock import mockobject\n"
                "if not hasattr(mockobject, 'inhibitors'): mockobject.inhibitors = []\n"
                "r, w = os.pipe()\n"
                "held = (args[0], args[1], args[2], args[3], 1000, 123456)\n"
                "mockobject.inhibitors.append(held)\n"
                "GLib.unix_fd_add_full(GLib.PRIORITY_HIGH, r, GLib.IO_HUP,"
                " lambda fd, c, held=held, os=os, mock=mockobject: (os.close(fd), mock.inhibitors.remove(held), False)[2])\n"
                "GLib.idle_add(os.close, w)\n"
                "ret = w";
    ReplaceMethod(method, on, code);
}

void PrivateLogind::ReplaceMethod(const std::string& method, On on, const std::string& code)
{
    const MethodShape* shape = nullptr;
    for (const MethodShape& known : knownMethods)
        if (method == known.name && on == known.on)
            shape = &known;
    if (!shape)
        throw std::invalid_argument("PrivateLogind: unknown method " + method);
    QDBusMessage replace = QDBusMessage::createMethodCall(LogindName, on == On::Manager ? ManagerPath : SessionPath,
                                                          MockInterface, "AddMethod");
    replace << QString(on == On::Manager ? ManagerInterface : SessionInterface) << QString(shape->name)
            << QString(shape->in) << QString(shape->out) << QString::fromStdString(code);
    const QDBusMessage reply = QDBusConnection(QString::fromStdString(busName_)).call(replace, QDBus::Block,
                                                                                      CallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage)
        throw std::runtime_error("PrivateLogind: AddMethod failed: " + reply.errorMessage().toStdString());
}

std::vector<std::string> PrivateLogind::Calls() const
{
    return CallsOn(ManagerPath);
}

std::vector<std::string> PrivateLogind::SessionCalls() const
{
    return CallsOn(SessionPath);
}

std::vector<std::string> PrivateLogind::CallsOn(const char* path) const
{
    std::vector<std::string> calls;
    if (!mock_)
        return calls;
    QDBusMessage ask = QDBusMessage::createMethodCall(LogindName, path, MockInterface, "GetCalls");
    const QDBusMessage reply = QDBusConnection(QString::fromStdString(busName_)).call(ask, QDBus::Block,
                                                                                      CallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        throw std::runtime_error("PrivateLogind: GetCalls failed: " + reply.errorMessage().toStdString());

    // a(tsav): when, method, arguments.
    const QDBusArgument log = reply.arguments().constFirst().value<QDBusArgument>();
    log.beginArray();
    while (!log.atEnd()) {
        qulonglong when = 0;
        QString method;
        log.beginStructure();
        log >> when >> method;
        std::string text = method.toStdString() + "(";
        log.beginArray();
        bool first = true;
        while (!log.atEnd()) {
            QDBusVariant argument;
            log >> argument;
            text += (first ? "" : ", ") + Describe(argument.variant());
            first = false;
        }
        log.endArray();
        log.endStructure();
        calls.push_back(text + ")");
    }
    log.endArray();
    return calls;
}

std::vector<std::string> PrivateLogind::Inhibitors() const
{
    std::vector<std::string> inhibitors;
    if (!mock_)
        return inhibitors;
    QDBusMessage ask = QDBusMessage::createMethodCall(LogindName, ManagerPath, ManagerInterface, "ListInhibitors");
    const QDBusMessage reply = QDBusConnection(QString::fromStdString(busName_)).call(ask, QDBus::Block,
                                                                                      CallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        throw std::runtime_error("PrivateLogind: ListInhibitors failed: " + reply.errorMessage().toStdString());
    // a(ssssuu): what, who, why, mode, user, process.
    const QDBusArgument list = reply.arguments().constFirst().value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        QString what, who, why, mode;
        uint user = 0, process = 0;
        list.beginStructure();
        list >> what >> who >> why >> mode >> user >> process;
        list.endStructure();
        inhibitors.push_back((what + " " + who + " " + mode + ": " + why).toStdString());
    }
    list.endArray();
    return inhibitors;
}

} // namespace tavenor::testing
