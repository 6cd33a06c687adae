#pragma once

#include "platform/vcl/ControlPeer.h"
#include "platform/vcl/Menus.h"
#include "platform/win32ui/WinApi.h"

namespace win32ui {

// A menu item's picture, kept ready as a menu bitmap with transparency. The tray builds its
// popup menu from the items each time it opens, so captions and visibility need no mirror.
class MenuItemPeer : public vcl::ControlPeer {
public:
    explicit MenuItemPeer(vcl::TMenuItem& item);
    ~MenuItemPeer() override;
    MenuItemPeer(const MenuItemPeer&) = delete;
    MenuItemPeer& operator=(const MenuItemPeer&) = delete;

    void Update(vcl::Property property) override;
    // nullptr when the item has no picture.
    HBITMAP Bitmap() const { return bitmap_; }

private:
    vcl::TMenuItem& item_;
    HBITMAP bitmap_ = nullptr;
};

// The bitmap of a menu item's peer, or nullptr.
HBITMAP MenuBitmapOf(const vcl::TMenuItem& item);

} // namespace win32ui
