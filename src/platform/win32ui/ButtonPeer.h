#pragma once

#include "platform/vcl/BitBtn.h"
#include "platform/win32ui/WindowPeer.h"

namespace win32ui {

// A push button with its picture left of the caption, as a BUTTON window with an image list
// (common controls 6; the bitmap alone with older ones). A button with two pictures shows the
// second one while disabled. A click, Space, or Enter while it has the focus is the model's.
class ButtonPeer : public WindowPeer {
public:
    ButtonPeer(Win32Platform& platform, vcl::TBitBtn& button) : WindowPeer(platform, button) {}
    ~ButtonPeer() override;

    vcl::TBitBtn& Button() const { return static_cast<vcl::TBitBtn&>(Control()); }
    // The pictures the button shows, for tests: nullptr without one.
    HIMAGELIST Pictures() const { return pictures_; }

protected:
    HWND CreateHandle(HWND parent) override;
    void UpdateOwn(vcl::Property property) override;
    bool OnCommand(WORD code) override;

private:
    void ShowGlyph();
    void DropPictures();

    HIMAGELIST pictures_ = nullptr;
    HBITMAP bitmap_ = nullptr;
};

} // namespace win32ui
