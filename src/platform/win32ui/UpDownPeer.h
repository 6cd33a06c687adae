#pragma once

#include "platform/vcl/UpDown.h"
#include "platform/win32ui/WindowPeer.h"

namespace win32ui {

// A spin as an up-down window with no buddy of its own: each arrow press (and its autorepeat) is
// the model's UserClickUp or UserClickDown, and the window's own move is refused, so that only
// the model writes the field, which holds the value for the user and for assistive tools.
class UpDownPeer : public WindowPeer {
public:
    UpDownPeer(Win32Platform& platform, vcl::TUpDown& spin) : WindowPeer(platform, spin) {}

    vcl::TUpDown& Spin() const { return static_cast<vcl::TUpDown&>(Control()); }

protected:
    HWND CreateHandle(HWND parent) override;
    void UpdateOwn(vcl::Property property) override;
    bool OnNotify(const NMHDR& header, LRESULT& result) override;
    void FocusFromUser() override;
};

} // namespace win32ui
