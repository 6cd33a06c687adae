#pragma once

#include "platform/vcl/CheckBox.h"
#include "platform/vcl/ComboBox.h"
#include "platform/win32ui/WindowPeer.h"

namespace win32ui {

// A drop-down list as a COMBOBOX window that takes no typed text. A pick by the mouse or the
// keyboard is the model's UserPick; Enter goes to the model unless the list is open.
// The closed box keeps the model's height; the window is taller by the open list.
class ComboBoxPeer : public WindowPeer {
public:
    ComboBoxPeer(Win32Platform& platform, vcl::TComboBox& combo) : WindowPeer(platform, combo) {}

    vcl::TComboBox& Combo() const { return static_cast<vcl::TComboBox&>(Control()); }

protected:
    HWND CreateHandle(HWND parent) override;
    void UpdateOwn(vcl::Property property) override;
    void ApplyBounds() override;
    bool OnCommand(WORD code) override;
    HBRUSH OnControlColour(HDC dc) override;
    bool ShowsParentColour() const override { return false; }
    bool HandleChar(wchar_t character) override;

private:
    void ShowItems();
    void ShowSelection();
};

// A check box as a BUTTON window that does not check itself: a click, or Space, is the model's
// UserClick, which toggles it; the window shows the model's state.
class CheckBoxPeer : public WindowPeer {
public:
    CheckBoxPeer(Win32Platform& platform, vcl::TCheckBox& box) : WindowPeer(platform, box) {}

    vcl::TCheckBox& Box() const { return static_cast<vcl::TCheckBox&>(Control()); }

protected:
    HWND CreateHandle(HWND parent) override;
    void UpdateOwn(vcl::Property property) override;
    bool OnCommand(WORD code) override;
};

} // namespace win32ui
