#include "platform/logind/ServiceHold.h"

#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>

#include <climits>

#include "platform/os/DiagnosticLog.h"

namespace os {

namespace {

// libdbus's "no timeout". A take that times out on our side may still be answered by the service,
// and that answer would then be dropped with the hold in it (a cookie nobody lets go of); without
// a timeout every answer reaches us and is let go if it is not wanted. A service that goes away
// meanwhile is answered for by the bus, with an error.
constexpr int NoTimeout = INT_MAX;

} // namespace

ServiceHold::ServiceHold(QDBusConnection bus, HoldService service)
    : bus_(std::move(bus)), service_(std::move(service)), calls_(std::make_unique<QObject>())
{
}

ServiceHold::~ServiceHold()
{
    LetGoNow();
}

void ServiceHold::Want(const QString& reason)
{
    if (reason == wanted_)
        return;
    wanted_ = reason;
    refused_.clear();
    Step();
}

QString ServiceHold::Held() const
{
    return held_;
}

bool ServiceHold::Settled() const
{
    return !asking_;
}

void ServiceHold::LetGoNow()
{
    calls_ = std::make_unique<QObject>();
    asking_.reset();
    wanted_.clear();
    Step();
}

void ServiceHold::Step()
{
    if (wanted_.isEmpty()) {
        if (heldToken_.isValid())
            Release(heldToken_);
        heldToken_ = QVariant();
        held_.clear();
        return;
    }
    if (wanted_ == held_ || asking_ || wanted_ == refused_)
        return;
    const QString reason = wanted_;
    asking_ = reason;
    QDBusMessage owner = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                        QStringLiteral("/org/freedesktop/DBus"),
                                                        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    owner << service_.name;
    Watch(owner, [this, reason](const QDBusMessage& answer) {
        const bool running = answer.type() == QDBusMessage::ReplyMessage && !answer.arguments().isEmpty()
                             && answer.arguments().constFirst().toBool();
        if (!running) {
            Taken(reason, answer);
            return;
        }
        QDBusMessage take = service_.take(reason);
        // Should the service have gone since, the bus answers with an error instead of starting it.
        take.setAutoStartService(false);
        Watch(take, [this, reason](const QDBusMessage& reply) { Taken(reason, reply); });
    });
}

void ServiceHold::Taken(const QString& reason, const QDBusMessage& reply)
{
    asking_.reset();
    const QVariant token = reply.type() == QDBusMessage::ReplyMessage ? service_.token(reply) : QVariant();
    if (os::Logging()) {
        const std::string who = service_.name.toStdString();
        if (reply.type() == QDBusMessage::ErrorMessage)
            os::Log("sleep", who + " refused the hold: " + reply.errorName().toStdString());
        else if (!token.isValid())
            os::Log("sleep", who + " answered without a hold");
        else
            os::Log("sleep", who + (reason == wanted_ ? " holds off sleep" : " answered a dropped wish: let go"));
    }
    if (!token.isValid()) {
        if (reason == wanted_)
            refused_ = reason;
    } else if (reason != wanted_) {
        // The wish this answers was dropped or replaced meanwhile.
        Release(token);
    } else {
        // The new hold is in place before the old one goes.
        if (heldToken_.isValid())
            Release(heldToken_);
        held_ = reason;
        heldToken_ = token;
    }
    Step();
}

void ServiceHold::Release(const QVariant& token)
{
    if (std::optional<QDBusMessage> letGo = service_.letGo(token)) {
        letGo->setAutoStartService(false);
        bus_.send(*letGo);
    }
}

void ServiceHold::Watch(const QDBusMessage& call, std::function<void(const QDBusMessage&)> answered)
{
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, NoTimeout), calls_.get());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, calls_.get(),
                     [answered = std::move(answered)](QDBusPendingCallWatcher* finished) {
                         finished->deleteLater();
                         answered(finished->reply());
                     });
}

} // namespace os
