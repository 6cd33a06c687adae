#pragma once

#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>

#include <memory>

#include "platform/tray/CoolTrayIcon.h"
#include "platform/vcl/ControlPeer.h"

namespace qtbackend {

// The tray icon: the application's icon (or a drawn one when it has none), the model's tip, and
// the popup menu's items on the right button. The left button and a double click do nothing.
// Hiding and showing the main form arrive here too: hiding takes the window off the taskbar,
// showing brings it back out of a minimized state, in front.
// Where the desktop has no tray the icon is not seen until one comes (Qt embeds it then); hiding
// the main form then minimizes it instead (TCoolTrayIcon).
class TrayPeer : public QObject, public vcl::ControlPeer {
public:
    explicit TrayPeer(tray::TCoolTrayIcon& icon);
    ~TrayPeer() override;

    QSystemTrayIcon& Icon() { return trayIcon_; }
    QMenu& Menu() { return menu_; }
    void Update(vcl::Property property) override;

    // Puts the popup menu's current item actions into the menu; done again before each opening,
    // as items may have got their peers after the icon.
    void RebuildMenu();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    tray::TCoolTrayIcon& model_;
    QMenu menu_;
    QSystemTrayIcon trayIcon_;
};

// A small picture for the tray when the application has no icon of its own.
QIcon DrawnTrayIcon();

} // namespace qtbackend
