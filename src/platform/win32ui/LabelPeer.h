#pragma once

#include "platform/vcl/Label.h"
#include "platform/win32ui/WindowPeer.h"

namespace win32ui {

// A label as a STATIC window: its caption, left or centred, wrapped when the label wraps, '&'
// shown as it is. It notifies, so that its tooltip shows.
class LabelPeer : public WindowPeer {
public:
    LabelPeer(Win32Platform& platform, vcl::TLabel& label) : WindowPeer(platform, label) {}

    vcl::TLabel& Label() const { return static_cast<vcl::TLabel&>(Control()); }

protected:
    HWND CreateHandle(HWND parent) override;
    void UpdateOwn(vcl::Property property) override;

private:
    DWORD Style() const;
};

} // namespace win32ui
