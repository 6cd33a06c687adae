#include "platform/qt/DBusMenu.h"

#include <QBuffer>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QIcon>
#include <QPixmap>
#include <QTimer>

namespace qtbackend {

namespace {

const QString MenuInterface = QStringLiteral("com.canonical.dbusmenu");
const QString PropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
constexpr int RootId = 0;

// The item's id is its place in the menu, counted from 1: the menu's items never change order.
int IdOf(std::size_t index) { return static_cast<int>(index) + 1; }

// dbusmenu marks the mnemonic with "_" where Qt has "&".
QString MenuLabel(const QString& text)
{
    QString label;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('&')) {
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('&')) {
                label += QLatin1Char('&');
                ++i;
            } else {
                label += QLatin1Char('_');
            }
        } else if (c == QLatin1Char('_')) {
            label += QStringLiteral("__");
        } else {
            label += c;
        }
    }
    return label;
}

QVariantMap MenuProperties()
{
    return {{QStringLiteral("Version"), QVariant::fromValue<uint>(3)},
            {QStringLiteral("TextDirection"), QStringLiteral("ltr")},
            {QStringLiteral("Status"), QStringLiteral("normal")},
            {QStringLiteral("IconThemePath"), QStringList()}};
}

} // namespace

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuLayoutItem& item)
{
    argument.beginStructure();
    argument << item.id << item.properties;
    argument.beginArray(QMetaType::fromType<QDBusVariant>());
    for (const DBusMenuLayoutItem& child : item.children)
        argument << QDBusVariant(QVariant::fromValue(child));
    argument.endArray();
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuLayoutItem& item)
{
    argument.beginStructure();
    argument >> item.id >> item.properties;
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        item.children.append(qdbus_cast<DBusMenuLayoutItem>(child.variant()));
    }
    argument.endArray();
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuItemProperties& item)
{
    argument.beginStructure();
    argument << item.id << item.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuItemProperties& item)
{
    argument.beginStructure();
    argument >> item.id >> item.properties;
    argument.endStructure();
    return argument;
}

void RegisterDBusMenuTypes()
{
    static const bool registered = [] {
        qDBusRegisterMetaType<DBusMenuLayoutItem>();
        qDBusRegisterMetaType<DBusMenuItemProperties>();
        qDBusRegisterMetaType<QList<DBusMenuItemProperties>>();
        return true;
    }();
    (void)registered;
}

DBusMenu::DBusMenu(QDBusConnection bus, QString path, std::function<std::vector<QAction*>()> actions)
    : bus_(std::move(bus)), path_(std::move(path)), actions_(std::move(actions))
{
    RegisterDBusMenuTypes();
    if (bus_.isConnected())
        bus_.registerVirtualObject(path_, this);
}

DBusMenu::~DBusMenu()
{
    if (bus_.isConnected())
        bus_.unregisterObject(path_);
}

std::vector<QAction*> DBusMenu::Actions()
{
    std::vector<QAction*> actions = actions_();
    // Every change of an action is a change of the menu, also of one that got its item later.
    for (QAction* action : actions) {
        if (!action || std::find(watched_.begin(), watched_.end(), action) != watched_.end())
            continue;
        watched_.emplace_back(action);
        connect(action, &QAction::changed, this, &DBusMenu::ScheduleLayoutUpdate);
    }
    return actions;
}

void DBusMenu::Changed()
{
    Actions();
    ScheduleLayoutUpdate();
}

void DBusMenu::ScheduleLayoutUpdate()
{
    // One update for the several changes a single step of the program makes.
    if (updateScheduled_)
        return;
    updateScheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        updateScheduled_ = false;
        ++revision_;
        if (!bus_.isConnected())
            return;
        QDBusMessage signal = QDBusMessage::createSignal(path_, MenuInterface, QStringLiteral("LayoutUpdated"));
        signal << revision_ << RootId;
        bus_.send(signal);
    });
}

QVariantMap DBusMenu::ItemProperties(QAction* action) const
{
    QVariantMap properties;
    if (action->isSeparator()) {
        properties.insert(QStringLiteral("type"), QStringLiteral("separator"));
    } else {
        properties.insert(QStringLiteral("label"), MenuLabel(action->text()));
        if (!action->icon().isNull()) {
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            action->icon().pixmap(16, 16).save(&buffer, "PNG");
            properties.insert(QStringLiteral("icon-data"), png);
        }
    }
    properties.insert(QStringLiteral("enabled"), action->isEnabled());
    properties.insert(QStringLiteral("visible"), action->isVisible());
    return properties;
}

QString DBusMenu::introspect(const QString&) const
{
    return QStringLiteral(R"xml(<interface name="com.canonical.dbusmenu">
  <property name="Version" type="u" access="read"/>
  <property name="TextDirection" type="s" access="read"/>
  <property name="Status" type="s" access="read"/>
  <property name="IconThemePath" type="as" access="read"/>
  <method name="GetLayout"><arg type="i" direction="in"/><arg type="i" direction="in"/><arg type="as" direction="in"/><arg type="u" direction="out"/><arg type="(ia{sv}av)" direction="out"/></method>
  <method name="GetGroupProperties"><arg type="ai" direction="in"/><arg type="as" direction="in"/><arg type="a(ia{sv})" direction="out"/></method>
  <method name="GetProperty"><arg type="i" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="out"/></method>
  <method name="Event"><arg type="i" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="in"/><arg type="u" direction="in"/></method>
  <method name="EventGroup"><arg type="a(isvu)" direction="in"/><arg type="ai" direction="out"/></method>
  <method name="AboutToShow"><arg type="i" direction="in"/><arg type="b" direction="out"/></method>
  <method name="AboutToShowGroup"><arg type="ai" direction="in"/><arg type="ai" direction="out"/><arg type="ai" direction="out"/></method>
  <signal name="ItemsPropertiesUpdated"><arg type="a(ia{sv})"/><arg type="a(ias)"/></signal>
  <signal name="LayoutUpdated"><arg type="u"/><arg type="i"/></signal>
  <signal name="ItemActivationRequested"><arg type="i"/><arg type="u"/></signal>
</interface>
)xml");
}

bool DBusMenu::handleMessage(const QDBusMessage& message, const QDBusConnection& connection)
{
    const QString member = message.member();
    const QList<QVariant> arguments = message.arguments();
    if (message.interface() == PropertiesInterface) {
        const QVariantMap properties = MenuProperties();
        if (member == QLatin1String("GetAll")) {
            connection.send(message.createReply(QVariant::fromValue(properties)));
            return true;
        }
        if (member == QLatin1String("Get") && arguments.size() == 2 && properties.contains(arguments[1].toString())) {
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(properties.value(arguments[1].toString())))));
            return true;
        }
        return false;
    }
    if (message.interface() != MenuInterface && !message.interface().isEmpty())
        return false;

    const std::vector<QAction*> actions = Actions();
    const auto actionOf = [&actions](int id) -> QAction* {
        return id >= 1 && static_cast<std::size_t>(id) <= actions.size() ? actions[static_cast<std::size_t>(id - 1)] : nullptr;
    };
    if (member == QLatin1String("GetLayout")) {
        DBusMenuLayoutItem root;
        root.id = RootId;
        root.properties.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
        const int parent = arguments.value(0).toInt();
        if (parent == RootId)
            for (std::size_t i = 0; i < actions.size(); ++i)
                if (actions[i])
                    root.children.append({IdOf(i), ItemProperties(actions[i]), {}});
        if (QAction* action = actionOf(parent))
            root = {parent, ItemProperties(action), {}};
        QDBusMessage reply = message.createReply();
        reply << revision_ << QVariant::fromValue(root);
        connection.send(reply);
        return true;
    }
    if (member == QLatin1String("GetGroupProperties")) {
        QList<DBusMenuItemProperties> items;
        for (int id : qdbus_cast<QList<int>>(arguments.value(0)))
            if (QAction* action = actionOf(id))
                items.append({id, ItemProperties(action)});
        connection.send(message.createReply(QVariant::fromValue(items)));
        return true;
    }
    if (member == QLatin1String("GetProperty")) {
        QAction* action = actionOf(arguments.value(0).toInt());
        const QVariantMap properties = action ? ItemProperties(action) : QVariantMap();
        connection.send(message.createReply(QVariant::fromValue(QDBusVariant(properties.value(arguments.value(1).toString())))));
        return true;
    }
    if (member == QLatin1String("Event") || member == QLatin1String("EventGroup")) {
        // (id, event) pairs; EventGroup sends them as an array of structures.
        std::vector<std::pair<int, QString>> events;
        if (member == QLatin1String("Event")) {
            events.emplace_back(arguments.value(0).toInt(), arguments.value(1).toString());
        } else {
            const QDBusArgument group = arguments.value(0).value<QDBusArgument>();
            group.beginArray();
            while (!group.atEnd()) {
                int id = 0;
                QString event;
                QDBusVariant data;
                uint timestamp = 0;
                group.beginStructure();
                group >> id >> event >> data >> timestamp;
                group.endStructure();
                events.emplace_back(id, event);
            }
            group.endArray();
        }
        QList<int> unknown;
        for (const auto& [id, event] : events) {
            QAction* action = actionOf(id);
            if (!action) {
                unknown.append(id);
                continue;
            }
            // The panel's call is answered first: the item's handler may wait in a dialog.
            if (event == QLatin1String("clicked") && action->isEnabled() && action->isVisible())
                QTimer::singleShot(0, action, [action] { action->trigger(); });
        }
        if (member == QLatin1String("Event"))
            connection.send(message.createReply());
        else
            connection.send(message.createReply(QVariant::fromValue(unknown)));
        return true;
    }
    if (member == QLatin1String("AboutToShow")) {
        // The layout is always whole: nothing to update before the menu opens.
        connection.send(message.createReply(QVariant(false)));
        return true;
    }
    if (member == QLatin1String("AboutToShowGroup")) {
        QDBusMessage reply = message.createReply();
        reply << QVariant::fromValue(QList<int>()) << QVariant::fromValue(QList<int>());
        connection.send(reply);
        return true;
    }
    return false;
}

} // namespace qtbackend
