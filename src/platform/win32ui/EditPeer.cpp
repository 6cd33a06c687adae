#include "platform/win32ui/EditPeer.h"

#include "platform/vcl/UpdatingScope.h"
#include "platform/win32ui/WideText.h"

namespace win32ui {

using vcl::Property;

namespace {

bool KeyHeld(int key) { return (GetKeyState(key) & 0x8000) != 0; }

// The edit's own colours unless the program chose others; disabled, it is greyed as the system
// greys it.
bool UsesSystemColours(const vcl::TControl& control)
{
    return !control.EnabledInTree() ||
           (control.Colour() == vcl::SystemColour(COLOR_WINDOW) && control.Font().colour == vcl::clWindowText);
}

} // namespace

std::wstring WindowText(HWND window)
{
    const int length = GetWindowTextLengthW(window);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(window, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(std::max(0, copied)));
    return text;
}

HWND EditPeer::CreateHandle(HWND parent)
{
    return MakeChild(L"EDIT", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, parent);
}

HBRUSH EditPeer::OnControlColour(HDC dc)
{
    return UsesSystemColours(Control()) ? nullptr : WindowPeer::OnControlColour(dc);
}

std::wstring EditPeer::ShownText() const
{
    return WindowText(Handle());
}

void EditPeer::ShowText()
{
    const std::wstring text = Widen(Edit().Text());
    if (ShownText() == text)
        return;
    const vcl::UpdatingScope updating(updating_);
    SetWindowTextW(Handle(), text.c_str());
}

void EditPeer::ShowSelection()
{
    const std::string& text = Edit().Text();
    const int start = Utf16Offset(text, Edit().SelStart());
    const int end = Utf16Offset(text, Edit().SelStart() + Edit().SelLength());
    SendMessageW(Handle(), EM_SETSEL, static_cast<WPARAM>(start), static_cast<LPARAM>(end));
}

void EditPeer::ReportSelection()
{
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    // The window's text is the model's here: every edit reached the model at once.
    const std::wstring shown = ShownText();
    const int startByte = Utf8Offset(shown, static_cast<int>(start));
    const int endByte = Utf8Offset(shown, static_cast<int>(end));
    const vcl::UpdatingScope updating(updating_);
    Edit().SetSelection(startByte, endByte - startByte);
}

void EditPeer::AfterModelEdit()
{
    if (!Handle())
        return;
    ShowText();
    ShowSelection();
}

void EditPeer::UpdateOwn(Property property)
{
    if (property == Property::Text) {
        ShowText();
        ShowSelection();
    } else if (property == Property::Selection) {
        ShowSelection();
    } else if (property == Property::Enabled) {
        InvalidateRect(Handle(), nullptr, TRUE);
    }
}

bool EditPeer::OnCommand(WORD code)
{
    if (code != EN_CHANGE || updating_)
        return false;
    // The window changed its text by itself (a paste, a cut, an undo).
    DWORD caret = 0;
    SendMessageW(Handle(), EM_GETSEL, 0, reinterpret_cast<LPARAM>(&caret));
    const std::wstring made = ShownText();
    Edit().UserSetText(Narrow(made));
    if (!Handle())
        return true;
    ShowText();
    // When the model kept what the user made, the caret stays where the window left it.
    if (ShownText() == made) {
        SendMessageW(Handle(), EM_SETSEL, caret, caret);
        ReportSelection();
    }
    return true;
}

bool EditPeer::HandleKeyDown(WPARAM key)
{
    const bool plain = !KeyHeld(VK_CONTROL) && !KeyHeld(VK_MENU);
    switch (key) {
    case VK_UP:
    case VK_DOWN:
        if (!plain || !Edit().Buddy())
            return false;
        Edit().UserKeyDown(key == VK_UP ? vcl::VirtualKey::Up : vcl::VirtualKey::Down);
        AfterModelEdit();
        return true;
    case VK_DELETE:
        // Shift+Delete cuts: the window does it and the model hears the new text.
        if (!plain || KeyHeld(VK_SHIFT))
            return false;
        ReportSelection();
        Edit().UserKeyDown(vcl::VirtualKey::Delete);
        AfterModelEdit();
        return true;
    default:
        return WindowPeer::HandleKeyDown(key);
    }
}

bool EditPeer::HandleChar(wchar_t character)
{
    if (character == L'\t' || character == L'\r')
        return WindowPeer::HandleChar(character);
    if (character == L'\b') {
        ReportSelection();
        Edit().UserKeyPress('\b');
        AfterModelEdit();
        return true;
    }
    // Control characters (Ctrl+C, Ctrl+V, Ctrl+A...) are the window's own commands.
    if (character < 0x20 || character == 0x7F)
        return false;
    std::wstring typed;
    if (character >= 0xD800 && character <= 0xDBFF) {
        highSurrogate_ = character;
        return true;
    }
    if (character >= 0xDC00 && character <= 0xDFFF) {
        if (!highSurrogate_)
            return true;
        typed = {highSurrogate_, character};
    } else {
        typed = {character};
    }
    highSurrogate_ = 0;
    ReportSelection();
    Edit().UserType(Narrow(typed));
    AfterModelEdit();
    return true;
}

HWND MemoPeer::CreateHandle(HWND parent)
{
    return MakeChild(L"EDIT", WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN,
                     WS_EX_CLIENTEDGE, parent);
}

HBRUSH MemoPeer::OnControlColour(HDC dc)
{
    return UsesSystemColours(Control()) ? nullptr : WindowPeer::OnControlColour(dc);
}

void MemoPeer::UpdateOwn(Property property)
{
    if (property != Property::Text)
        return;
    const std::wstring text = Widen(Memo().Text());
    if (WindowText(Handle()) != text)
        SetWindowTextW(Handle(), text.c_str());
    FitScrollBar();
}

void MemoPeer::ApplyBounds()
{
    WindowPeer::ApplyBounds();
    FitScrollBar();
}

void MemoPeer::FitScrollBar()
{
    HWND edit = Handle();
    if (!edit)
        return;
    // The box keeps its scroll bar's range and page (lines of text, lines shown) also while the
    // bar is hidden, and shows the bar itself once the text needs it; hiding it is ours.
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE;
    if (!GetScrollInfo(edit, SB_VERT, &info))
        return;
    const bool needed = info.nMax - info.nMin + 1 > static_cast<int>(info.nPage);
    const bool shown = (GetWindowLongW(edit, GWL_STYLE) & WS_VSCROLL) != 0;
    if (needed != shown)
        ShowScrollBar(edit, SB_VERT, needed ? TRUE : FALSE);
}

bool MemoPeer::OnCommand(WORD code)
{
    if (code == EN_UPDATE) {
        FitScrollBar();
        return false;
    }
    if (code != EN_CHANGE || updating_)
        return false;
    Memo().UserSetText(Narrow(WindowText(Handle())));
    if (Handle())
        Update(Property::Text);
    return true;
}

bool MemoPeer::HandleChar(wchar_t character)
{
    // Enter starts a new line in a memo.
    if (character == L'\r')
        return false;
    return WindowPeer::HandleChar(character);
}

} // namespace win32ui
