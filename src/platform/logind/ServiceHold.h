#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace os {

// How one service takes and lets go of a hold.
struct HoldService {
    // The bus name. A service whose name has no owner is not asked: a call to it would have the
    // bus start it, and a service started only to be asked is left running for nothing.
    QString name;
    // The call that takes a hold for the reason.
    std::function<QDBusMessage(const QString& reason)> take;
    // What in the service's answer keeps the hold (a descriptor, a cookie, a request's path); an
    // invalid QVariant when the answer holds nothing.
    std::function<QVariant(const QDBusMessage& reply)> token;
    // The call that lets go of a hold, sent without waiting for its answer; none where dropping
    // the token is itself the letting go (a descriptor, closed with its last copy).
    std::function<std::optional<QDBusMessage>(const QVariant& token)> letGo;
};

// One hold at one D-Bus service, kept in step with the reason wanted, without ever waiting for the
// service: every call is sent asynchronously and its answer is dealt with in the message loop.
// Does: take a hold for a new reason before letting go of the old one, so that no moment is left
// unheld; let go at once when nothing is wanted any more, also while a call is still out; let go
// at once of a hold whose answer comes after its wish was dropped or replaced.
// Does not: have more than one take out at a time (a wish that comes meanwhile waits for the
// answer, so a service that never answers costs one pending call, not one per wish), ask again
// for a reason the service refused, or retry.
class ServiceHold {
public:
    ServiceHold(QDBusConnection bus, HoldService service);
    ~ServiceHold();
    ServiceHold(const ServiceHold&) = delete;
    ServiceHold& operator=(const ServiceHold&) = delete;

    // The reason wanted; empty: no hold.
    void Want(const QString& reason);
    // The reason of the hold the service has confirmed; empty: none.
    QString Held() const;
    // Whether no call is out.
    bool Settled() const;
    // The program ends: lets go of the hold (its call sent, not waited for) and drops any call
    // still out, whose answer, should it come, goes with the connection.
    void LetGoNow();

private:
    void Step();
    void Taken(const QString& reason, const QDBusMessage& reply);
    void Release(const QVariant& token);
    void Watch(const QDBusMessage& call, std::function<void(const QDBusMessage&)> answered);

    QDBusConnection bus_;
    HoldService service_;
    // The parent of every watcher: its end drops their answers.
    std::unique_ptr<QObject> calls_;
    QString wanted_;
    QString held_;
    QVariant heldToken_;
    std::optional<QString> asking_; // the reason of the take that is out
    QString refused_;               // the reason the service last refused, not asked again
};

} // namespace os
