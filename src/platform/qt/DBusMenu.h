#pragma once

#include <QAction>
#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <vector>

namespace qtbackend {

// A menu on the session bus as com.canonical.dbusmenu, the menu of a StatusNotifierItem: the
// panel draws it and reports the user's choice back.
// Does: list every item the menu has (a hidden one with "visible" false), so the layout the
// panel reads before it opens the menu is whole; tell the panel of every later change at once
// (LayoutUpdated); trigger an item's action when the panel reports a click on it.
// Does not: change the menu while the panel opens it (AboutToShow asks for nothing), or own the
// actions.
class DBusMenu : public QDBusVirtualObject {
    Q_OBJECT
public:
    // `actions` gives the menu's actions in order, at each call; nullptr entries are left out.
    DBusMenu(QDBusConnection bus, QString path, std::function<std::vector<QAction*>()> actions);
    ~DBusMenu() override;

    QString Path() const { return path_; }
    // The actions may have changed (items added, shown or hidden): the panel is told.
    void Changed();

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    std::vector<QAction*> Actions();
    QVariantMap ItemProperties(QAction* action) const;
    void ScheduleLayoutUpdate();

    QDBusConnection bus_;
    QString path_;
    std::function<std::vector<QAction*>()> actions_;
    std::vector<QPointer<QAction>> watched_;
    uint revision_ = 1;
    bool updateScheduled_ = false;
};

// One item of a dbusmenu layout with its children, as GetLayout sends it: (ia{sv}av).
struct DBusMenuLayoutItem {
    int id = 0;
    QVariantMap properties;
    QList<DBusMenuLayoutItem> children;
};

// One item's properties as GetGroupProperties sends them: (ia{sv}).
struct DBusMenuItemProperties {
    int id = 0;
    QVariantMap properties;
};

// Registers the D-Bus types of the menu once; called before the first use.
void RegisterDBusMenuTypes();

} // namespace qtbackend

Q_DECLARE_METATYPE(qtbackend::DBusMenuLayoutItem)
Q_DECLARE_METATYPE(qtbackend::DBusMenuItemProperties)
