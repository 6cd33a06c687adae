#pragma once

#include "platform/vcl/Edit.h"
#include "platform/vcl/Memo.h"
#include "platform/win32ui/WindowPeer.h"

namespace win32ui {

// A one-line field as an EDIT window. Every key that edits (a typed character, Backspace,
// Delete) goes to the model at the caret the window shows, and the window then shows the model's
// text and caret: the field rules run on every keystroke, as designed. The up and down keys work
// the field's spin. What the window does by itself (paste, cut, undo from its menu or keys)
// reaches the model as the whole new text.
class EditPeer : public WindowPeer {
public:
    EditPeer(Win32Platform& platform, vcl::TEdit& edit) : WindowPeer(platform, edit) {}

    vcl::TEdit& Edit() const { return static_cast<vcl::TEdit&>(Control()); }

protected:
    HWND CreateHandle(HWND parent) override;
    void UpdateOwn(vcl::Property property) override;
    bool OnCommand(WORD code) override;
    HBRUSH OnControlColour(HDC dc) override;
    bool ShowsParentColour() const override { return false; }
    bool HandleKeyDown(WPARAM key) override;
    bool HandleChar(wchar_t character) override;

private:
    std::wstring ShownText() const;
    void ShowText();
    void ShowSelection();
    // Tells the model where the caret and selection are before a key edits the text.
    void ReportSelection();
    void AfterModelEdit();

    wchar_t highSurrogate_ = 0;
};

// A multi-line text box as a multi-line EDIT window: it wraps its lines, and shows its scroll
// bar only while the text takes more lines than the box shows. Enter makes a new line, Tab
// leaves. The model's line ends are CR LF, as the window's are.
class MemoPeer : public WindowPeer {
public:
    MemoPeer(Win32Platform& platform, vcl::TMemo& memo) : WindowPeer(platform, memo) {}

    vcl::TMemo& Memo() const { return static_cast<vcl::TMemo&>(Control()); }

protected:
    HWND CreateHandle(HWND parent) override;
    void UpdateOwn(vcl::Property property) override;
    bool OnCommand(WORD code) override;
    HBRUSH OnControlColour(HDC dc) override;
    bool ShowsParentColour() const override { return false; }
    bool HandleChar(wchar_t character) override;
    void ApplyBounds() override;

private:
    void FitScrollBar();
};

// The whole text of a window.
std::wstring WindowText(HWND window);

} // namespace win32ui
