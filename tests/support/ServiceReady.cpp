#include "support/ServiceReady.h"

#include <QDBusMessage>
#include <QDBusVariant>

#include <chrono>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

#include "support/ChildProcess.h"

namespace tavenor::testing {

namespace {

using namespace std::chrono_literals;

// How long a mock may take to come up. A loaded two-core machine starts a Python interpreter
// and dbusmock in seconds, not milliseconds; the wait ends as soon as the mock answers.
constexpr auto StartBound = 60s;
constexpr int CallTimeoutMs = 5000;

std::string ReadAll(const std::string& path)
{
    std::ifstream file(path);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

} // namespace

ReadinessCall PropertyGet(const QString& path, const QString& interface, const QString& property)
{
    return {path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"), {interface, property}};
}

void AwaitAnswers(const QDBusConnection& bus, const QString& service, const std::vector<ReadinessCall>& calls,
                  ChildProcess& mock, const std::string& what, const std::string& logPath)
{
    const auto deadline = std::chrono::steady_clock::now() + StartBound;
    std::string refusal = "no answer yet";
    std::size_t answered = 0;
    while (mock.Running()) {
        while (answered < calls.size()) {
            const ReadinessCall& call = calls[answered];
            QDBusMessage ask = QDBusMessage::createMethodCall(service, call.path, call.interface, call.method);
            ask.setArguments(call.arguments);
            const QDBusMessage reply = bus.call(ask, QDBus::Block, CallTimeoutMs);
            if (reply.type() != QDBusMessage::ReplyMessage) {
                refusal = (call.interface + "." + call.method + " on " + call.path + ": " + reply.errorName() + ": "
                           + reply.errorMessage())
                              .toStdString();
                break;
            }
            ++answered;
        }
        if (answered == calls.size())
            return;
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error(what + " did not answer within " + std::to_string(StartBound.count())
                                     + " s (" + refusal + "): " + ReadAll(logPath));
        std::this_thread::sleep_for(20ms);
    }
    throw std::runtime_error(what + " ended before it answered (" + refusal + "): " + ReadAll(logPath));
}

} // namespace tavenor::testing
