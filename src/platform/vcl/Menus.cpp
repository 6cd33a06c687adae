#include "platform/vcl/Menus.h"

#include "platform/vcl/Application.h"
#include "platform/vcl/WidgetSet.h"

namespace vcl {

void TMenuItem::SetCaption(const std::string& caption)
{
    if (caption == caption_)
        return;
    caption_ = caption;
    Changed(Property::Caption);
}

void TMenuItem::SetVisible(bool visible)
{
    if (visible == visible_)
        return;
    visible_ = visible;
    Changed(Property::Visible);
}

void TMenuItem::SetEnabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    Changed(Property::Enabled);
}

void TMenuItem::LoadBitmapFromFile(const std::string& path)
{
    TBitmap bitmap;
    bitmap.LoadFromFile(path);
    SetBitmap(bitmap);
}

void TMenuItem::SetBitmap(const TBitmap& bitmap)
{
    bitmap_ = bitmap;
    Changed(Property::Glyph);
}

void TMenuItem::UserClick()
{
    Dispatch([this] {
        if (visible_ && enabled_ && !IsSeparator() && OnClick)
            OnClick(this);
    });
}

void TMenuItem::Loaded()
{
    peer_ = CurrentWidgetSet().CreateMenuItemPeer(*this);
    TComponent::Loaded();
}

void TMenuItem::Changed(Property property)
{
    if (peer_)
        peer_->Update(property);
}

} // namespace vcl
