#pragma once

#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>

#include <memory>
#include <vector>

#include "platform/qt/StatusNotifierItem.h"
#include "platform/tray/CoolTrayIcon.h"
#include "platform/vcl/ControlPeer.h"

namespace qtbackend {

// The tray icon: the application's icon (or a drawn one when it has none), the model's tip, and
// the popup menu's items on the right button. The left button and a double click do nothing.
// Hiding and showing the main form arrive here too: hiding takes the window off the taskbar,
// showing brings it back out of a minimized state, in front.
// The icon is a StatusNotifierItem wherever a panel watches for those, also one that starts or
// restarts while the program runs; on X11 without one it is an XEmbed icon, which Qt embeds
// when a tray comes. Where neither is there, hiding the main form minimizes it (TCoolTrayIcon).
class TrayPeer : public QObject, public vcl::ControlPeer {
public:
    explicit TrayPeer(tray::TCoolTrayIcon& icon);
    ~TrayPeer() override;

    // The XEmbed icon; nullptr while the StatusNotifierItem is shown, and on Wayland.
    QSystemTrayIcon* Icon() { return embedded_.get(); }
    StatusNotifierItem* Item() { return item_.get(); }
    QMenu& Menu() { return menu_; }
    void Update(vcl::Property property) override;
    // Whether a tray shows the icon now.
    bool Shown() const;
    // The peer of the program's tray icon, or nullptr before it has one.
    static TrayPeer* Current();

    // Puts the popup menu's current item actions into the menu; done again before each opening,
    // as items may have got their peers after the icon.
    void RebuildMenu();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<QAction*> ItemActions() const;
    // The XEmbed icon exists exactly while it is the way to a tray: on X11, with no
    // StatusNotifierItem shown.
    void ChooseIcon();

    tray::TCoolTrayIcon& model_;
    QMenu menu_;
    QIcon picture_;
    std::unique_ptr<StatusNotifierItem> item_;
    std::unique_ptr<QSystemTrayIcon> embedded_;
};

// A small picture for the tray when the application has no icon of its own.
QIcon DrawnTrayIcon();

} // namespace qtbackend
