#include "platform/win32ui/UpDownPeer.h"

#include "platform/vcl/Form.h"

namespace win32ui {

using vcl::Property;

namespace {

constexpr int RoomEachWay = 1000;

} // namespace

HWND UpDownPeer::CreateHandle(HWND parent)
{
    return MakeChild(UPDOWN_CLASSW, UDS_HOTTRACK, 0, parent);
}

void UpDownPeer::UpdateOwn(Property property)
{
    if (property != Property::Range)
        return;
    // The window never moves (each move is refused), so it always has room for both arrows.
    // Its position is not the model's: reading that reads the field, which a peer must not do
    // while the model is still writing it.
    SendMessageW(Handle(), UDM_SETRANGE32, static_cast<WPARAM>(-RoomEachWay), static_cast<LPARAM>(RoomEachWay));
    SendMessageW(Handle(), UDM_SETPOS32, 0, 0);
}

bool UpDownPeer::OnNotify(const NMHDR& header, LRESULT& result)
{
    if (header.code != static_cast<UINT>(UDN_DELTAPOS))
        return false;
    const auto& change = reinterpret_cast<const NMUPDOWN&>(header);
    // With the range rising, the upper arrow proposes a rise.
    if (change.iDelta > 0)
        Spin().UserClickUp();
    else if (change.iDelta < 0)
        Spin().UserClickDown();
    result = TRUE; // the model moved, the window does not
    return true;
}

void UpDownPeer::FocusFromUser()
{
    // Pressing an arrow gives the window the focus; the model keeps it where it is (the arrow's
    // rule moves it to the field).
    vcl::TForm* form = Control().ParentForm();
    if (vcl::TWinControl* active = form ? form->ActiveControl() : nullptr)
        if (WindowPeer* activePeer = PeerOf(*active))
            activePeer->ApplyFocus();
}

} // namespace win32ui
