#include "platform/qt/StatusNotifierItem.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QImage>
#include <QtEndian>

namespace qtbackend {

namespace {

const QString WatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString WatcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString WatcherInterface = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString ItemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString ItemPath = QStringLiteral("/StatusNotifierItem");
const QString MenuPath = QStringLiteral("/MenuBar");
const QString PropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

QList<SniPixmap> Pixmaps(const QIcon& icon)
{
    QList<SniPixmap> pixmaps;
    for (int size : {16, 22, 24, 32, 48}) {
        const QImage image = icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
        if (image.isNull())
            continue;
        SniPixmap pixmap{image.width(), image.height(), QByteArray()};
        pixmap.argb.resize(image.width() * image.height() * 4);
        auto* out = reinterpret_cast<quint32*>(pixmap.argb.data());
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const quint32*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                *out++ = qToBigEndian(line[x]);
        }
        pixmaps.append(pixmap);
    }
    return pixmaps;
}

} // namespace

QDBusArgument& operator<<(QDBusArgument& argument, const SniPixmap& pixmap)
{
    argument.beginStructure();
    argument << pixmap.width << pixmap.height << pixmap.argb;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, SniPixmap& pixmap)
{
    argument.beginStructure();
    argument >> pixmap.width >> pixmap.height >> pixmap.argb;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const SniToolTip& tip)
{
    argument.beginStructure();
    argument << tip.iconName << tip.pixmaps << tip.title << tip.text;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, SniToolTip& tip)
{
    argument.beginStructure();
    argument >> tip.iconName >> tip.pixmaps >> tip.title >> tip.text;
    argument.endStructure();
    return argument;
}

StatusNotifierItem::StatusNotifierItem(QDBusConnection bus, QString id, QString title,
                                       std::function<std::vector<QAction*>()> actions)
    : bus_(std::move(bus)), id_(std::move(id)), title_(std::move(title)),
      serviceName_(QStringLiteral("org.kde.StatusNotifierItem-%1-1").arg(QCoreApplication::applicationPid())),
      watcher_(WatcherService, bus_, QDBusServiceWatcher::WatchForOwnerChange)
{
    static const bool registered = [] {
        qDBusRegisterMetaType<SniPixmap>();
        qDBusRegisterMetaType<QList<SniPixmap>>();
        qDBusRegisterMetaType<SniToolTip>();
        return true;
    }();
    (void)registered;
    menu_ = std::make_unique<DBusMenu>(bus_, MenuPath, std::move(actions));
    if (!bus_.isConnected())
        return;
    bus_.registerVirtualObject(ItemPath, this);
    bus_.registerService(serviceName_);
    connect(&watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this, &StatusNotifierItem::OnWatcherOwnerChanged);
    bus_.connect(WatcherService, WatcherPath, WatcherInterface, QStringLiteral("StatusNotifierHostRegistered"), this,
                 SLOT(OnHostRegistered()));
    // Asked of the bus itself, which answers at once: a watcher that is there now gets the item
    // at once, and until it has answered the icon counts as shown (a start into the tray hides
    // the window into it).
    if (bus_.interface() && bus_.interface()->isServiceRegistered(WatcherService))
        Register();
}

StatusNotifierItem::~StatusNotifierItem()
{
    if (!bus_.isConnected())
        return;
    // The watcher drops the item when its name goes.
    bus_.unregisterService(serviceName_);
    bus_.unregisterObject(ItemPath);
    menu_.reset();
}

void StatusNotifierItem::OnWatcherOwnerChanged(const QString&, const QString&, const QString& newOwner)
{
    // The watcher went (its panel ended) or came, perhaps as another process: either way the
    // item is registered afresh with whoever watches now.
    SetShown(false, false);
    if (!newOwner.isEmpty())
        Register();
}

void StatusNotifierItem::OnHostRegistered()
{
    if (registered_)
        SetShown(true, true);
}

void StatusNotifierItem::Register()
{
    const quint64 registration = ++registration_;
    registering_ = true;
    QDBusMessage call = QDBusMessage::createMethodCall(WatcherService, WatcherPath, WatcherInterface,
                                                       QStringLiteral("RegisterStatusNotifierItem"));
    call << serviceName_;
    // Asked only of a watcher that is there: the call must not start one.
    call.setAutoStartService(false);
    auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this, registration](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        if (registration != registration_)
            return;
        if (done->isError()) {
            const bool was = Shown();
            registering_ = false;
            if (was != Shown() && OnShownChanged)
                OnShownChanged();
            return;
        }
        registered_ = true;
        ReadHost();
    });
}

void StatusNotifierItem::ReadHost()
{
    const quint64 registration = registration_;
    QDBusMessage call = QDBusMessage::createMethodCall(WatcherService, WatcherPath, PropertiesInterface, QStringLiteral("Get"));
    call << WatcherInterface << QStringLiteral("IsStatusNotifierHostRegistered");
    call.setAutoStartService(false);
    auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this, registration](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        if (registration != registration_)
            return;
        const QDBusPendingReply<QDBusVariant> reply = *done;
        // A watcher that cannot say is taken at its word: it is there for a panel.
        SetShown(true, reply.isError() || reply.value().variant().toBool());
    });
}

void StatusNotifierItem::SetShown(bool registered, bool hostThere)
{
    const bool was = Shown();
    registering_ = false;
    registered_ = registered;
    hostThere_ = hostThere;
    if (was != Shown() && OnShownChanged)
        OnShownChanged();
}

void StatusNotifierItem::Emit(const QString& signal, const QList<QVariant>& arguments)
{
    if (!bus_.isConnected())
        return;
    QDBusMessage message = QDBusMessage::createSignal(ItemPath, ItemInterface, signal);
    message.setArguments(arguments);
    bus_.send(message);
}

void StatusNotifierItem::SetIcon(const QIcon& icon)
{
    icon_ = icon;
    Emit(QStringLiteral("NewIcon"));
}

void StatusNotifierItem::SetToolTipText(const QString& text)
{
    if (text == toolTipText_)
        return;
    toolTipText_ = text;
    Emit(QStringLiteral("NewToolTip"));
}

void StatusNotifierItem::SetLabel(const QString& label)
{
    if (label == label_)
        return;
    label_ = label;
    Emit(QStringLiteral("XAyatanaNewLabel"), {label_, QString()});
}

QVariantMap StatusNotifierItem::Properties() const
{
    const QList<SniPixmap> pixmaps = Pixmaps(icon_);
    return {
        {QStringLiteral("Category"), QStringLiteral("ApplicationStatus")},
        {QStringLiteral("Id"), id_},
        {QStringLiteral("Title"), title_},
        {QStringLiteral("Status"), QStringLiteral("Active")},
        {QStringLiteral("WindowId"), 0},
        {QStringLiteral("IconName"), QString()},
        {QStringLiteral("IconPixmap"), QVariant::fromValue(pixmaps)},
        {QStringLiteral("OverlayIconName"), QString()},
        {QStringLiteral("OverlayIconPixmap"), QVariant::fromValue(QList<SniPixmap>())},
        {QStringLiteral("AttentionIconName"), QString()},
        {QStringLiteral("AttentionIconPixmap"), QVariant::fromValue(QList<SniPixmap>())},
        {QStringLiteral("AttentionMovieName"), QString()},
        {QStringLiteral("IconThemePath"), QString()},
        {QStringLiteral("ToolTip"), QVariant::fromValue(SniToolTip{QString(), {}, title_, toolTipText_})},
        {QStringLiteral("ItemIsMenu"), false},
        {QStringLiteral("Menu"), QVariant::fromValue(QDBusObjectPath(MenuPath))},
        {QStringLiteral("XAyatanaLabel"), label_},
        {QStringLiteral("XAyatanaLabelGuide"), QString()},
        {QStringLiteral("XAyatanaOrderingIndex"), QVariant::fromValue<uint>(0)},
    };
}

QString StatusNotifierItem::introspect(const QString&) const
{
    return QStringLiteral(R"xml(<interface name="org.kde.StatusNotifierItem">
  <property name="Category" type="s" access="read"/>
  <property name="Id" type="s" access="read"/>
  <property name="Title" type="s" access="read"/>
  <property name="Status" type="s" access="read"/>
  <property name="WindowId" type="i" access="read"/>
  <property name="IconName" type="s" access="read"/>
  <property name="IconPixmap" type="a(iiay)" access="read"/>
  <property name="OverlayIconName" type="s" access="read"/>
  <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
  <property name="AttentionIconName" type="s" access="read"/>
  <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
  <property name="AttentionMovieName" type="s" access="read"/>
  <property name="IconThemePath" type="s" access="read"/>
  <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
  <property name="ItemIsMenu" type="b" access="read"/>
  <property name="Menu" type="o" access="read"/>
  <property name="XAyatanaLabel" type="s" access="read"/>
  <property name="XAyatanaLabelGuide" type="s" access="read"/>
  <property name="XAyatanaOrderingIndex" type="u" access="read"/>
  <method name="ContextMenu"><arg type="i" direction="in"/><arg type="i" direction="in"/></method>
  <method name="Activate"><arg type="i" direction="in"/><arg type="i" direction="in"/></method>
  <method name="SecondaryActivate"><arg type="i" direction="in"/><arg type="i" direction="in"/></method>
  <method name="Scroll"><arg type="i" direction="in"/><arg type="s" direction="in"/></method>
  <method name="ProvideXdgActivationToken"><arg type="s" direction="in"/></method>
  <signal name="NewTitle"/>
  <signal name="NewIcon"/>
  <signal name="NewAttentionIcon"/>
  <signal name="NewOverlayIcon"/>
  <signal name="NewToolTip"/>
  <signal name="NewStatus"><arg type="s"/></signal>
  <signal name="XAyatanaNewLabel"><arg type="s"/><arg type="s"/></signal>
</interface>
)xml");
}

bool StatusNotifierItem::handleMessage(const QDBusMessage& message, const QDBusConnection& connection)
{
    const QString member = message.member();
    const QList<QVariant> arguments = message.arguments();
    if (message.interface() == PropertiesInterface) {
        const QVariantMap properties = Properties();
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
    if (message.interface() != ItemInterface && !message.interface().isEmpty())
        return false;
    if (member == QLatin1String("ContextMenu")) {
        const QPoint at(arguments.value(0).toInt(), arguments.value(1).toInt());
        connection.send(message.createReply());
        if (OnContextMenu)
            QMetaObject::invokeMethod(this, [this, at] { OnContextMenu(at); }, Qt::QueuedConnection);
        return true;
    }
    if (member == QLatin1String("ProvideXdgActivationToken")) {
        // The panel's token lets a window that the menu's item shows come to the front on Wayland.
        const QString token = arguments.value(0).toString();
        if (!token.isEmpty())
            qputenv("XDG_ACTIVATION_TOKEN", token.toUtf8());
        connection.send(message.createReply());
        return true;
    }
    if (member == QLatin1String("Activate") || member == QLatin1String("SecondaryActivate") ||
        member == QLatin1String("Scroll")) {
        // The left and middle buttons and the wheel do nothing: the right button has the menu.
        connection.send(message.createReply());
        return true;
    }
    return false;
}

} // namespace qtbackend
