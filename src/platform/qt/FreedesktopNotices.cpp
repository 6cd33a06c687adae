#include "platform/qt/FreedesktopNotices.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

#include "platform/qt/QtConvert.h"

namespace qtbackend {

namespace {

const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");
const QString Interface = QStringLiteral("org.freedesktop.Notifications");

// The notification protocol's urgency levels: 0 low, 1 normal, 2 critical.
constexpr uchar UrgencyCritical = 2;
// 0: the notice stays until it is taken back.
constexpr int NeverExpires = 0;
// The action key of a click on the notice itself; the same action also gets a button of its own.
const QString DefaultAction = QStringLiteral("default");
const QString ShowAction = QStringLiteral("show");
// The key of the notice's second action, a button of its own.
const QString SecondAction = QStringLiteral("second");

} // namespace

FreedesktopNotices::FreedesktopNotices(const std::string& applicationId, QDBusConnection bus)
    : applicationId_(ToQString(applicationId)), bus_(std::move(bus))
{
    // Signals from whichever connection owns the service name now; the ids tell ours apart.
    bus_.connect(QString(), Path, Interface, QStringLiteral("ActionInvoked"), this,
                 SLOT(OnActionInvoked(uint, QString)));
    bus_.connect(QString(), Path, Interface, QStringLiteral("ActivationToken"), this,
                 SLOT(OnActivationToken(uint, QString)));
    bus_.connect(QString(), Path, Interface, QStringLiteral("NotificationClosed"), this,
                 SLOT(OnClosed(uint, uint)));
    AskServerInformation();
}

void FreedesktopNotices::AskServerInformation()
{
    if (!bus_.isConnected())
        return;
    // Asked once, without waiting and without starting a service; until the answer comes the
    // notice offers both ways to its action.
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("GetServerInformation"));
    call.setAutoStartService(false);
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        const QDBusPendingReply<QString, QString, QString, QString> reply = *finished;
        if (!reply.isError())
            defaultActionDrawnAsButton_ = DrawsDefaultActionAsButton(reply.argumentAt<0>());
    });
}

bool DrawsDefaultActionAsButton(const QString& serverName)
{
    // xfce4-notifyd draws the default action as a button of its own, beside the notice's other
    // buttons: the same action twice would be two identical buttons.
    return serverName == QLatin1String("Xfce Notify Daemon");
}

os::DesktopNotices::NoticeId FreedesktopNotices::Show(const os::UrgentNotice& notice, std::function<void()> onAction)
{
    const NoticeId id = ++lastId_;
    entries_[id].action = std::move(onAction);
    entries_[id].secondAction = notice.onSecondAction;
    if (!bus_.isConnected())
        return id;

    const QString label = ToQString(notice.actionLabel);
    // A notice that only tells has no action, and no button that would do nothing.
    QStringList actions;
    if (!label.isEmpty() && defaultActionDrawnAsButton_)
        actions << DefaultAction << label;
    else if (!label.isEmpty())
        actions << DefaultAction << label << ShowAction << label;
    if (!notice.secondActionLabel.empty())
        actions << SecondAction << ToQString(notice.secondActionLabel);
    QVariantMap hints;
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue<uchar>(UrgencyCritical));
    hints.insert(QStringLiteral("desktop-entry"), applicationId_);
    // A notice with an action stays after the action was chosen (GNOME takes it away otherwise):
    // it goes when the program takes it back, once what it stands for is over.
    if (!label.isEmpty())
        hints.insert(QStringLiteral("resident"), true);
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("Notify"));
    call << ToQString(notice.summary) << uint(0) << applicationId_ << ToQString(notice.summary)
         << ToQString(notice.body) << actions << hints
         << int(NeverExpires);
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, id](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        const QDBusPendingReply<uint> reply = *finished;
        const auto entry = entries_.find(id);
        if (entry == entries_.end())
            return;
        if (reply.isError() || reply.value() == 0) {
            // No service, or one that refused: the notice is simply not there.
            entries_.erase(entry);
            return;
        }
        entry->second.serverId = reply.value();
        if (entry->second.withdrawn) {
            Close(entry->second.serverId);
            entries_.erase(entry);
        }
    });
    return id;
}

void FreedesktopNotices::Withdraw(NoticeId id)
{
    const auto entry = entries_.find(id);
    if (entry == entries_.end())
        return;
    if (entry->second.serverId == 0) {
        // The service has not answered yet: the notice goes as soon as it has its number.
        entry->second.withdrawn = true;
        entry->second.action = nullptr;
        entry->second.secondAction = nullptr;
        return;
    }
    Close(entry->second.serverId);
    entries_.erase(entry);
}

bool FreedesktopNotices::Reachable() const
{
    // The bus itself answers, at once; the service is never started for the question.
    return bus_.isConnected() && bus_.interface() && bus_.interface()->isServiceRegistered(Service);
}

void FreedesktopNotices::Close(uint serverId)
{
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("CloseNotification"));
    call << serverId;
    bus_.asyncCall(call);
}

FreedesktopNotices::Entry* FreedesktopNotices::ByServerId(uint serverId)
{
    for (auto& [id, entry] : entries_)
        if (entry.serverId == serverId && serverId != 0)
            return &entry;
    return nullptr;
}

void FreedesktopNotices::OnActionInvoked(uint serverId, const QString& actionKey)
{
    Entry* entry = ByServerId(serverId);
    if (!entry || entry->withdrawn)
        return;
    // A copy: the action may withdraw the notice.
    std::function<void()> action;
    if (actionKey == SecondAction)
        action = entry->secondAction;
    else if (actionKey == DefaultAction || actionKey == ShowAction)
        action = entry->action;
    if (!action)
        return;
    // gnome-shell sends no activation token before the action: a Wayland compositor then keeps
    // the window where it is unless it is shown anew (FormPeer). The token, where one came, is
    // for this action only.
    if (!tokenCame_.contains(serverId))
        qunsetenv("XDG_ACTIVATION_TOKEN");
    tokenCame_.remove(serverId);
    action();
}

void FreedesktopNotices::OnActivationToken(uint serverId, const QString& token)
{
    // On Wayland a window may come to the front only with the compositor's token for the user's
    // click; Qt's Wayland plugin takes it from the environment when the window asks to be active.
    if (ByServerId(serverId) && !token.isEmpty()) {
        qputenv("XDG_ACTIVATION_TOKEN", token.toUtf8());
        tokenCame_.insert(serverId);
    }
}

void FreedesktopNotices::OnClosed(uint serverId, uint)
{
    // The user or the service closed it: it has nothing left to take back.
    for (auto entry = entries_.begin(); entry != entries_.end(); ++entry)
        if (entry->second.serverId == serverId && serverId != 0) {
            entries_.erase(entry);
            return;
        }
}

} // namespace qtbackend
