#include "platform/win32ui/LabelPeer.h"

#include "platform/win32ui/WideText.h"

namespace win32ui {

DWORD LabelPeer::Style() const
{
    DWORD style = SS_NOTIFY | SS_NOPREFIX;
    if (Label().Alignment() == vcl::TAlignment::Center)
        style |= SS_CENTER;
    else
        style |= Label().WordWrap() ? SS_LEFT : SS_LEFTNOWORDWRAP;
    return style;
}

HWND LabelPeer::CreateHandle(HWND parent)
{
    return MakeChild(L"STATIC", Style(), 0, parent);
}

void LabelPeer::UpdateOwn(vcl::Property property)
{
    if (property != vcl::Property::Caption)
        return;
    // Alignment and wrapping are told as a caption change.
    const LONG_PTR style = GetWindowLongPtrW(Handle(), GWL_STYLE);
    const LONG_PTR wanted = (style & ~static_cast<LONG_PTR>(SS_TYPEMASK)) | static_cast<LONG_PTR>(Style());
    // The control repaints itself for a new text, on its opaque background; a new alignment
    // needs the whole of it painted again.
    SetWindowTextW(Handle(), Widen(Label().Caption()).c_str());
    if (wanted != style) {
        SetWindowLongPtrW(Handle(), GWL_STYLE, wanted);
        InvalidateRect(Handle(), nullptr, TRUE);
    }
}

} // namespace win32ui
