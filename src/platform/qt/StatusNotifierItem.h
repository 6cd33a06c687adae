#pragma once

#include <QAction>
#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QDBusVirtualObject>
#include <QIcon>
#include <QList>
#include <QPoint>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "platform/qt/DBusMenu.h"

namespace qtbackend {

// The tray icon as a StatusNotifierItem on the session bus, with its menu as a dbusmenu: how KDE
// Plasma, GNOME's AppIndicator extension and Xfce's panel show tray icons.
// Does: register with org.kde.StatusNotifierWatcher whenever one appears (a panel or an extension
// that starts after the program, or restarts), so the icon comes without a restart; give the item
// a title, the tip as its tooltip's text (under the title), and a short label beside the icon
// where the panel shows one (the AppIndicator label).
// Does not: start a watcher, or wait for one: every call to it is asynchronous.
class StatusNotifierItem : public QDBusVirtualObject {
    Q_OBJECT
public:
    // `title` names the program; `actions` gives the menu's actions in order.
    StatusNotifierItem(QDBusConnection bus, QString id, QString title, std::function<std::vector<QAction*>()> actions);
    ~StatusNotifierItem() override;

    // Whether a watcher with a panel behind it has taken the item, or is being asked to (the
    // program's first moments, with the panel already there, count as shown).
    bool Shown() const { return registering_ || (registered_ && hostThere_); }
    // Called when Shown changes.
    std::function<void()> OnShownChanged;
    // A panel without menus of its own asks the program to show its menu at this place.
    std::function<void(QPoint)> OnContextMenu;

    void SetIcon(const QIcon& icon);
    void SetToolTipText(const QString& text);
    // Empty: no label.
    void SetLabel(const QString& label);
    DBusMenu& Menu() { return *menu_; }
    QString ServiceName() const { return serviceName_; }

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    void Register();
    void ReadHost();
    void SetShown(bool registered, bool hostThere);
    void Emit(const QString& signal, const QList<QVariant>& arguments = {});
    QVariantMap Properties() const;
    void OnHostRegistered();
    void OnWatcherOwnerChanged(const QString& service, const QString& oldOwner, const QString& newOwner);

    QDBusConnection bus_;
    QString id_;
    QString title_;
    QString serviceName_;
    std::unique_ptr<DBusMenu> menu_;
    QDBusServiceWatcher watcher_;
    QIcon icon_;
    QString toolTipText_;
    QString label_;
    bool registering_ = false;
    bool registered_ = false;
    bool hostThere_ = false;
    // Answers to a registration with a watcher that has gone since are let go.
    quint64 registration_ = 0;
};

// A picture of the item as StatusNotifierItem sends it: (iiay), ARGB32 in network byte order.
struct SniPixmap {
    int width = 0;
    int height = 0;
    QByteArray argb;
};

// The item's tooltip: (sa(iiay)ss), an icon name, pictures, a title and a text.
struct SniToolTip {
    QString iconName;
    QList<SniPixmap> pixmaps;
    QString title;
    QString text;
};

} // namespace qtbackend

Q_DECLARE_METATYPE(qtbackend::SniPixmap)
Q_DECLARE_METATYPE(qtbackend::SniToolTip)
