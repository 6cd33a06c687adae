#include "platform/win32ui/GroupBoxPeer.h"

#include "platform/win32ui/WideText.h"
#include "platform/win32ui/Win32Platform.h"

namespace win32ui {

namespace {

constexpr wchar_t BevelClass[] = L"Tavenor.Bevel";

} // namespace

HWND GroupBoxPeer::CreateHandle(HWND parent)
{
    return MakeChild(L"BUTTON", BS_GROUPBOX, 0, parent);
}

void GroupBoxPeer::UpdateOwn(vcl::Property property)
{
    if (property == vcl::Property::Caption)
        SetWindowTextW(Handle(), Widen(Control().Caption()).c_str());
}

void BevelPeer::RegisterWindowClass(Win32Platform& platform)
{
    WNDCLASSEXW bevelClass{};
    bevelClass.cbSize = sizeof bevelClass;
    bevelClass.lpfnWndProc = DefWindowProcW;
    bevelClass.hInstance = platform.Instance();
    bevelClass.lpszClassName = BevelClass;
    RegisterClassExW(&bevelClass);
}

HWND BevelPeer::CreateHandle(HWND parent)
{
    return MakeChild(BevelClass, 0, WS_EX_TRANSPARENT, parent);
}

void BevelPeer::ApplyVisible()
{
    WindowPeer::ApplyVisible();
    SetWindowPos(Handle(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

bool BevelPeer::HandleMessage(UINT message, WPARAM, LPARAM, LRESULT& result)
{
    switch (message) {
    case WM_ERASEBKGND:
        result = 1; // the form's own background shows through
        return true;
    case WM_NCHITTEST:
        result = HTTRANSPARENT;
        return true;
    case WM_PAINT: {
        PAINTSTRUCT paint{};
        HDC dc = BeginPaint(Handle(), &paint);
        RECT frame{};
        GetClientRect(Handle(), &frame);
        DrawEdge(dc, &frame, BDR_SUNKENOUTER, BF_RECT);
        EndPaint(Handle(), &paint);
        result = 0;
        return true;
    }
    default:
        return false;
    }
}

} // namespace win32ui
