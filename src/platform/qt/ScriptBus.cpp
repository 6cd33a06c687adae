#include "platform/qt/ScriptBus.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QMetaObject>
#include <QTimer>

#include <limits>

#include "platform/qt/QtConvert.h"

namespace qtbackend {

namespace {

// A request held while a box waits is answered before the command line's client stops waiting
// for a running copy (ten seconds), so that the client can say the request was not carried out
// instead of guessing.
constexpr int HeldAnswerMs = 8000;
constexpr const char* WaitsForUserText = "program čeká, až uživatel odpoví v otevřeném okně; požadavek nebyl proveden.";

} // namespace

std::optional<os::ScriptMap> FromBusMap(const QVariantMap& map, std::string& fault)
{
    os::ScriptMap values;
    for (auto entry = map.begin(); entry != map.end(); ++entry) {
        const std::string key = ToStdString(entry.key());
        const QVariant& value = entry.value();
        switch (value.metaType().id()) {
        case QMetaType::QString: values[key] = ToStdString(value.toString()); break;
        case QMetaType::Bool: values[key] = value.toBool(); break;
        case QMetaType::UChar:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong: values[key] = static_cast<std::int64_t>(value.toLongLong()); break;
        case QMetaType::ULongLong:
            if (value.toULongLong() <= static_cast<qulonglong>(std::numeric_limits<std::int64_t>::max())) {
                values[key] = static_cast<std::int64_t>(value.toULongLong());
                break;
            }
            [[fallthrough]];
        default:
            fault = "hodnota --" + key + " má typ, který program nezná";
            return std::nullopt;
        }
    }
    return values;
}

QVariantMap ToBusMap(const os::ScriptMap& map)
{
    QVariantMap values;
    for (const auto& [key, value] : map) {
        if (const auto* text = std::get_if<std::string>(&value))
            values.insert(ToQString(key), ToQString(*text));
        else if (const auto* flag = std::get_if<bool>(&value))
            values.insert(ToQString(key), *flag);
        else
            values.insert(ToQString(key), static_cast<qlonglong>(std::get<std::int64_t>(value)));
    }
    return values;
}

ScriptBus::ScriptBus(QObject* object, QDBusContext& calls) : QDBusAbstractAdaptor(object), calls_(calls) {}

void ScriptBus::Serve(os::ScriptServer* server)
{
    if (!server && server_)
        ended_ = true;
    server_ = server;
    // Answered from the message loop, not from inside the caller (the main window's first show).
    if (!waiting_.empty())
        QMetaObject::invokeMethod(this, &ScriptBus::AnswerWaiting, Qt::QueuedConnection);
}

void ScriptBus::HoldRequests(bool held)
{
    held_ = held;
    // Once the box has closed and the code that opened it has gone on: from the loop.
    if (!held_ && !waiting_.empty())
        QMetaObject::invokeMethod(this, &ScriptBus::AnswerWaiting, Qt::QueuedConnection);
}

void ScriptBus::AnnounceAlarm(const os::ScriptMap& status)
{
    emit AlarmChanged(ToBusMap(status));
}

QVariantMap ScriptBus::Arm(const QVariantMap& request)
{
    Take(os::ScriptVerb::Arm, request);
    return {};
}

QVariantMap ScriptBus::Cancel()
{
    Take(os::ScriptVerb::Cancel, {});
    return {};
}

QVariantMap ScriptBus::Status()
{
    Take(os::ScriptVerb::Status, {});
    return {};
}

QVariantMap ScriptBus::Postpone(const QString& by)
{
    Take(os::ScriptVerb::Postpone, {{QStringLiteral("odlozit"), by}});
    return {};
}

// Every call is answered by a reply of its own, so that one that comes early can wait; what the
// slot returns is not sent.
void ScriptBus::Take(os::ScriptVerb verb, const QVariantMap& request)
{
    calls_.setDelayedReply(true);
    Waiting call{verb, request, calls_.message(), ++lastSerial_};
    if (Answering() || (server_ && verb == os::ScriptVerb::Status && waiting_.empty())) {
        Answer(call);
        return;
    }
    // A copy that starts answers once its saved alarm is restored, which its client waits for;
    // a box may wait for the user for ever.
    if (server_)
        QTimer::singleShot(HeldAnswerMs, this, [this, serial = call.serial] { GiveUpWaiting(serial); });
    waiting_.push_back(std::move(call));
}

void ScriptBus::GiveUpWaiting(std::uint64_t serial)
{
    for (auto waiting = waiting_.begin(); waiting != waiting_.end(); ++waiting) {
        if (waiting->serial != serial)
            continue;
        if (held_) {
            QDBusConnection::sessionBus().send(
                waiting->call.createErrorReply(QLatin1String(FailedError), QString::fromUtf8(WaitsForUserText)));
            waiting_.erase(waiting);
        }
        return;
    }
}

void ScriptBus::AnswerWaiting()
{
    // A request answered here may run the message loop; one that comes meanwhile goes after.
    while (!waiting_.empty() && Answering()) {
        const Waiting call = waiting_.front();
        waiting_.erase(waiting_.begin());
        Answer(call);
    }
}

void ScriptBus::Answer(const Waiting& request)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!server_) {
        bus.send(request.call.createErrorReply(QLatin1String(FailedError),
                                               QStringLiteral("program končí a požadavky už nepřijímá.")));
        return;
    }
    std::string fault;
    const std::optional<os::ScriptMap> values = FromBusMap(request.request, fault);
    if (!values) {
        bus.send(request.call.createErrorReply(QDBusError::InvalidArgs, ToQString(fault)));
        return;
    }
    const os::ScriptReply reply = server_->Answer(request.verb, *values);
    switch (reply.outcome) {
    case os::ScriptReply::Outcome::Done:
        break;
    case os::ScriptReply::Outcome::Refused:
        bus.send(request.call.createErrorReply(QLatin1String(RefusedError), ToQString(reply.text)));
        return;
    case os::ScriptReply::Outcome::Invalid:
        bus.send(request.call.createErrorReply(QDBusError::InvalidArgs, ToQString(reply.text)));
        return;
    case os::ScriptReply::Outcome::NoCopy:
    case os::ScriptReply::Outcome::NoAnswer:
    case os::ScriptReply::Outcome::Starting:
        bus.send(request.call.createErrorReply(QLatin1String(FailedError), ToQString(reply.text)));
        return;
    }
    bus.send(request.call.createReply(ToBusMap(reply.values)));
}

} // namespace qtbackend
