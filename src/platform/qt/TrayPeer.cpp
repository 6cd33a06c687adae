#include "platform/qt/TrayPeer.h"

#include <QAccessible>
#include <QApplication>
#include <QDBusConnection>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

#include "platform/qt/Accessibility.h"
#include "platform/qt/FormPeer.h"
#include "platform/qt/MenuItemPeer.h"
#include "platform/qt/QtConvert.h"
#include "platform/vcl/Application.h"

namespace qtbackend {

QIcon DrawnTrayIcon()
{
    // A clock face: the program is an alarm clock.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0, 0, 128), 1.5));
    painter.setBrush(QColor(255, 255, 224));
    painter.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    painter.drawLine(QPointF(8, 8), QPointF(8, 4));
    painter.drawLine(QPointF(8, 8), QPointF(11, 8));
    painter.end();
    return QIcon(pixmap);
}

namespace {

TrayPeer* current = nullptr;

// XEmbed is X11's; Wayland has no way to it (and Qt's attempt only warns).
bool EmbeddingPossible()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace

TrayPeer* TrayPeer::Current()
{
    return current;
}

TrayPeer::TrayPeer(tray::TCoolTrayIcon& icon) : model_(icon)
{
    current = this;
    const QIcon appIcon = QApplication::windowIcon();
    picture_ = appIcon.isNull() ? DrawnTrayIcon() : appIcon;
    QObject::connect(&menu_, &QMenu::aboutToShow, this, [this] { RebuildMenu(); });
    // While open the menu is one of the application's children for assistive tools, which are
    // told once it is on the screen.
    SetTrayMenu(&menu_);
    menu_.setAccessibleName(QStringLiteral("Tavenor"));
    menu_.installEventFilter(this);

    QDBusConnection bus = QDBusConnection::sessionBus();
    item_ = std::make_unique<StatusNotifierItem>(bus, QGuiApplication::desktopFileName(), QStringLiteral("Tavenor"),
                                                 [this] { return ItemActions(); });
    item_->SetIcon(picture_);
    item_->OnShownChanged = [this] { ChooseIcon(); };
    item_->OnContextMenu = [this](QPoint at) {
        RebuildMenu();
        menu_.popup(at);
    };
    // Qt takes a StatusNotifierItem of its own for the icon where a watcher is there when the
    // icon is made: the XEmbed icon is made only where none is, and ours is the only one.
    ChooseIcon();
    RebuildMenu();
    Update(vcl::Property::Hint);
    Update(vcl::Property::Caption);
    // The menu's items get their peers once the form is built: the panel reads the menu then.
    QTimer::singleShot(0, this, [this] { item_->Menu().Changed(); });
}

TrayPeer::~TrayPeer()
{
    if (current == this)
        current = nullptr;
    SetTrayMenu(nullptr);
    menu_.removeEventFilter(this);
    item_.reset();
    embedded_.reset();
    // The actions belong to the items' peers; the menu must not keep them.
    for (QAction* action : menu_.actions())
        menu_.removeAction(action);
}

void TrayPeer::ChooseIcon()
{
    const bool wanted = EmbeddingPossible() && !item_->Shown();
    if (wanted == bool(embedded_))
        return;
    if (!wanted) {
        embedded_->hide();
        embedded_->setContextMenu(nullptr);
        embedded_.reset();
        return;
    }
    embedded_ = std::make_unique<QSystemTrayIcon>();
    embedded_->setIcon(picture_);
    embedded_->setContextMenu(&menu_);
    embedded_->setToolTip(ToQString(model_.Tip()));
    // Registering the icon with the desktop's tray takes a few round trips over the X server;
    // the loop does it once it runs, after the main window has been shown.
    QTimer::singleShot(0, embedded_.get(), [icon = embedded_.get()] { icon->show(); });
}

bool TrayPeer::Shown() const
{
    return item_->Shown() || (embedded_ && QSystemTrayIcon::isSystemTrayAvailable());
}

std::vector<QAction*> TrayPeer::ItemActions() const
{
    std::vector<QAction*> actions;
    if (vcl::TPopupMenu* popup = model_.PopupMenu())
        for (vcl::TMenuItem* item : popup->Items())
            actions.push_back(ActionOf(*item));
    return actions;
}

void TrayPeer::RebuildMenu()
{
    // Hidden items stay out, so that assistive tools do not list them either.
    for (QAction* action : menu_.actions())
        menu_.removeAction(action);
    if (vcl::TPopupMenu* popup = model_.PopupMenu())
        for (vcl::TMenuItem* item : popup->Items())
            if (QAction* action = ActionOf(*item); action && item->Visible())
                menu_.addAction(action);
}

bool TrayPeer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &menu_ && event->type() == QEvent::Show) {
        QAccessibleEvent opened(&menu_, QAccessible::ObjectCreated);
        QAccessible::updateAccessibility(&opened);
    }
    return false;
}

void TrayPeer::Update(vcl::Property property)
{
    if (property == vcl::Property::Hint) {
        if (embedded_)
            embedded_->setToolTip(ToQString(model_.Tip()));
        item_->SetToolTipText(ToQString(model_.Tip()));
        return;
    }
    if (property == vcl::Property::Caption) {
        item_->SetLabel(ToQString(model_.Label()));
        return;
    }
    if (property != vcl::Property::Visible || !vcl::Application || !vcl::Application->MainForm())
        return;
    vcl::TForm& mainForm = *vcl::Application->MainForm();
    auto* formPeer = dynamic_cast<FormPeer*>(mainForm.Peer());
    if (!formPeer || !formPeer->Widget())
        return;
    if (mainForm.Visible())
        formPeer->BringToFront();
    else
        formPeer->Widget()->hide();
}

} // namespace qtbackend
