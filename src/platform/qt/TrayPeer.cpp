#include "platform/qt/TrayPeer.h"

#include <QAccessible>
#include <QApplication>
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

TrayPeer::TrayPeer(tray::TCoolTrayIcon& icon) : model_(icon)
{
    const QIcon appIcon = QApplication::windowIcon();
    trayIcon_.setIcon(appIcon.isNull() ? DrawnTrayIcon() : appIcon);
    trayIcon_.setContextMenu(&menu_);
    QObject::connect(&menu_, &QMenu::aboutToShow, this, [this] { RebuildMenu(); });
    // While open the menu is one of the application's children for assistive tools, which are
    // told once it is on the screen.
    SetTrayMenu(&menu_);
    menu_.setAccessibleName(QStringLiteral("Tavenor"));
    menu_.installEventFilter(this);
    RebuildMenu();
    Update(vcl::Property::Hint);
    // Registering the icon with the desktop's tray takes a few round trips over the session bus
    // or the X server; the loop does it once it runs, after the main window has been shown.
    QTimer::singleShot(0, &trayIcon_, [this] { trayIcon_.show(); });
}

TrayPeer::~TrayPeer()
{
    SetTrayMenu(nullptr);
    menu_.removeEventFilter(this);
    trayIcon_.hide();
    trayIcon_.setContextMenu(nullptr);
    // The actions belong to the items' peers; the menu must not keep them.
    for (QAction* action : menu_.actions())
        menu_.removeAction(action);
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
        trayIcon_.setToolTip(ToQString(model_.Tip()));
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
