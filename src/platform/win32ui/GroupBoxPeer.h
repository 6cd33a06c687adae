#pragma once

#include "platform/vcl/GroupBox.h"
#include "platform/win32ui/WindowPeer.h"

namespace win32ui {

// A group box as a BUTTON window of the group-box style, holding its controls' windows; what they
// tell their parent goes on to their peers.
class GroupBoxPeer : public WindowPeer {
public:
    GroupBoxPeer(Win32Platform& platform, vcl::TGroupBox& group) : WindowPeer(platform, group) {}

protected:
    HWND CreateHandle(HWND parent) override;
    void UpdateOwn(vcl::Property property) override;
};

// A bevel: a sunken frame of one pixel's shadow and highlight, drawn behind the controls it
// surrounds, transparent inside and to the mouse.
class BevelPeer : public WindowPeer {
public:
    BevelPeer(Win32Platform& platform, vcl::TBevel& bevel) : WindowPeer(platform, bevel) {}

    static void RegisterWindowClass(Win32Platform& platform);

protected:
    HWND CreateHandle(HWND parent) override;
    void ApplyVisible() override;
    bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
};

} // namespace win32ui
