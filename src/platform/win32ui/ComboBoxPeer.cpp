/*
 * Keeps a drop-down list and a check box in step with their models. The model decides in both: a
 * user's pick or click is handed to it first, and the window is then set to whatever the model
 * holds. In the other direction UpdateOwn pushes model changes to the window. The list's height
 * needs arithmetic of its own, because the window's size covers the closed box and the open list
 * together.
 */
#include "platform/win32ui/ComboBoxPeer.h"

#include "platform/vcl/UpdatingScope.h"
#include "platform/win32ui/GdiCache.h"
#include "platform/win32ui/WideText.h"

namespace win32ui {

using vcl::Property;

namespace {

// The open list shows this many items before it scrolls.
constexpr int ListItems = 8;

} // namespace

HWND ComboBoxPeer::CreateHandle(HWND parent)
{
    return MakeChild(L"COMBOBOX", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, parent);
}

void ComboBoxPeer::ApplyBounds()
{
    const int dpi = Dpi();
    const int height = Scale(Combo().Height(), dpi);
    const LRESULT item = SendMessageW(Handle(), CB_GETITEMHEIGHT, 0, 0);
    // Room for eight items and two more pixels: with items 13 high, 13 * 8 + 2 = 106. If the item
    // height can't be read, the box's own height stands in.
    const int list = (item == CB_ERR ? height : static_cast<int>(item)) * ListItems + 2;
    SetWindowPos(Handle(), nullptr, Scale(Combo().Left(), dpi), Scale(Combo().Top(), dpi), Scale(Combo().Width(), dpi),
                 height + list, SWP_NOZORDER | SWP_NOACTIVATE);
    // The closed box is its selection field and a frame; the field is sized so that the closed
    // box has the model's height.
    RECT closed{};
    GetWindowRect(Handle(), &closed);
    const LRESULT field = SendMessageW(Handle(), CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
    const int frame = (closed.bottom - closed.top) - static_cast<int>(field);
    // With a height of 21 and a closed box of 22 whose field is 16, the frame is 6 and the field
    // becomes 15. A height not above the frame is skipped, as it would leave the field no room.
    if (field != CB_ERR && frame > 0 && height > frame && field != height - frame)
        SendMessageW(Handle(), CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), height - frame);
}

HBRUSH ComboBoxPeer::OnControlColour(HDC dc)
{
    if (!Combo().EnabledInTree() || Combo().Colour() == vcl::SystemColour(COLOR_WINDOW))
        return nullptr;
    return WindowPeer::OnControlColour(dc);
}

void ComboBoxPeer::ShowItems()
{
    // Emptying the list also loses the selection, so UpdateOwn calls ShowSelection after this
    // method.
    SendMessageW(Handle(), CB_RESETCONTENT, 0, 0);
    for (const std::string& item : Combo().Items())
        SendMessageW(Handle(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Widen(item).c_str()));
}

void ComboBoxPeer::ShowSelection()
{
    // An index of -1 clears the selection.
    SendMessageW(Handle(), CB_SETCURSEL, static_cast<WPARAM>(Combo().ItemIndex()), 0);
}

void ComboBoxPeer::UpdateOwn(Property property)
{
    if (property == Property::Items) {
        ShowItems();
        ShowSelection();
    } else if (property == Property::ItemIndex) {
        ShowSelection();
    } else if (property == Property::Font) {
        // A new font changes the field's height.
        ApplyBounds();
    }
}

bool ComboBoxPeer::OnCommand(WORD code)
{
    if (code != CBN_SELCHANGE || updating_)
        return false;
    const auto picked = static_cast<int>(SendMessageW(Handle(), CB_GETCURSEL, 0, 0));
    Combo().UserPick(picked);
    // The handle is fetched again, as the window may be gone after the pick.
    if (Handle()) {
        const vcl::UpdatingScope updating(updating_);
        ShowSelection();
    }
    return true;
}

bool ComboBoxPeer::HandleChar(wchar_t character)
{
    // Enter in the open list picks and closes it: the window's own.
    if (character == L'\r' && SendMessageW(Handle(), CB_GETDROPPEDSTATE, 0, 0))
        return false;
    return WindowPeer::HandleChar(character);
}

HWND CheckBoxPeer::CreateHandle(HWND parent)
{
    return MakeChild(L"BUTTON", WS_TABSTOP | BS_CHECKBOX, 0, parent);
}

void CheckBoxPeer::UpdateOwn(Property property)
{
    if (property == Property::Caption)
        SetWindowTextW(Handle(), Widen(Box().Caption()).c_str());
    else if (property == Property::Checked)
        SendMessageW(Handle(), BM_SETCHECK, Box().Checked() ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool CheckBoxPeer::OnCommand(WORD code)
{
    if (code != BN_CLICKED || updating_)
        return false;
    Box().UserClick();
    // BS_CHECKBOX leaves the mark alone on a click, so the model's state is shown here explicitly.
    if (Handle())
        Update(Property::Checked);
    return true;
}

} // namespace win32ui
