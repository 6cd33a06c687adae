#pragma once

#include <memory>
#include <string>

#include "platform/vcl/Component.h"
#include "platform/vcl/ControlPeer.h"
#include "platform/vcl/Menus.h"

namespace tray {

// The program's icon in the notification area, with its right-button menu. It enters the tray
// when its form has been built and stays for the whole run. The left button and a double click
// do nothing.
class TCoolTrayIcon : public vcl::TComponent {
public:
    static constexpr std::size_t MaxHintLength = 63;

    explicit TCoolTrayIcon(vcl::TComponent* owner) : TComponent(owner) {}
    ~TCoolTrayIcon() override;

    // The tip holds at most 63 characters: a longer hint keeps its first 63.
    const std::string& Hint() const { return hint_; }
    void SetHint(const std::string& hint);
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool show);
    // What the tip shows now: empty when ShowHint is off.
    std::string Tip() const;

    // A short text beside the icon, where the desktop's panel shows one (it does not show
    // tooltips everywhere); empty for none. Not cut: the panel fits it.
    const std::string& Label() const { return label_; }
    void SetLabel(const std::string& label);

    vcl::TPopupMenu* PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(vcl::TPopupMenu* menu) { popupMenu_ = menu; }

    // Makes the main form invisible and removes its taskbar entry; its timers go on.
    // Where the desktop has no tray, the form would have no way back: it is minimized to its
    // taskbar button instead (the application counts as minimized, so that the system's restore
    // runs the application's restore reaction).
    void HideMainForm();
    // Shows the main form again, out of a minimized state, brought to the front.
    void ShowMainForm();

    vcl::ControlPeer* Peer() const { return peer_.get(); }
    void Loaded() override;

private:
    void Changed(vcl::Property property);

    std::string hint_;
    std::string label_;
    bool showHint_ = true;
    vcl::TPopupMenu* popupMenu_ = nullptr;
    std::unique_ptr<vcl::ControlPeer> peer_;
};

// The backend's notification area.
class TrayHost {
public:
    virtual ~TrayHost() = default;
    virtual std::unique_ptr<vcl::ControlPeer> CreateTrayPeer(TCoolTrayIcon& icon) = 0;
    // Whether the desktop has a tray now (desktops without one, or with its panel not running).
    virtual bool TrayAvailable() = 0;
};

void InstallTrayHost(TrayHost* host);
TrayHost& CurrentTrayHost();

} // namespace tray
