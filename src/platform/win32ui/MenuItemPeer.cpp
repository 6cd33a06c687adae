#include "platform/win32ui/MenuItemPeer.h"

#include "platform/win32ui/Pictures.h"

namespace win32ui {

HBITMAP MenuBitmapOf(const vcl::TMenuItem& item)
{
    auto* peer = dynamic_cast<MenuItemPeer*>(item.Peer());
    return peer ? peer->Bitmap() : nullptr;
}

MenuItemPeer::MenuItemPeer(vcl::TMenuItem& item) : item_(item)
{
    Update(vcl::Property::Glyph);
}

MenuItemPeer::~MenuItemPeer()
{
    if (bitmap_)
        DeleteObject(bitmap_);
}

void MenuItemPeer::Update(vcl::Property property)
{
    if (property != vcl::Property::Glyph)
        return;
    if (bitmap_)
        DeleteObject(bitmap_);
    bitmap_ = GlyphBitmap(item_.Bitmap(), 1);
}

} // namespace win32ui
