#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <map>
#include <string>

#include "platform/os/DesktopNotices.h"

namespace qtbackend {

// Urgent notices through the desktop's notification service (org.freedesktop.Notifications on
// the session bus): urgency critical, never expiring, the program's desktop entry and icon, and
// the notice's action both as the default action (a click on the notice) and as a button (one
// only where the service draws the default action as a button itself), resident.
// Does: call the service without waiting for it; take a notice back (CloseNotification) as soon
// as the service has said its number, also when it is withdrawn before; run the action when the
// service reports it (ActionInvoked), handing a Wayland activation token to Qt first.
// Does not: start anything, or report anything, where no service answers.
class FreedesktopNotices : public QObject, public os::DesktopNotices {
    Q_OBJECT
public:
    // `bus` is the session bus in the program; tests pass a private one.
    FreedesktopNotices(const std::string& applicationId, QDBusConnection bus);

    NoticeId Show(const os::UrgentNotice& notice, std::function<void()> onAction) override;
    void Withdraw(NoticeId id) override;
    bool Reachable() const override;

private slots:
    void OnActionInvoked(uint serverId, const QString& actionKey);
    void OnActivationToken(uint serverId, const QString& token);
    void OnClosed(uint serverId, uint reason);

private:
    void AskServerInformation();

    struct Entry {
        uint serverId = 0;    // 0 until the service has answered
        bool withdrawn = false;
        std::function<void()> action;
        std::function<void()> secondAction;
    };
    void Close(uint serverId);
    Entry* ByServerId(uint serverId);

    QString applicationId_;
    QDBusConnection bus_;
    std::map<NoticeId, Entry> entries_;
    NoticeId lastId_ = 0;
    bool defaultActionDrawnAsButton_ = false;
    // The notices whose ActivationToken came before their action.
    QSet<uint> tokenCame_;
};

// Whether the notification service of this name draws a notice's default action as a button.
bool DrawsDefaultActionAsButton(const QString& serverName);

} // namespace qtbackend
