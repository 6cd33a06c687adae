#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/Component.h"
#include "platform/vcl/Control.h"
#include "platform/vcl/ControlPeer.h"
#include "platform/vcl/Graphics.h"

namespace vcl {

// One item of a menu: a caption ("-" for a separator), a picture, and a click handler.
class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* owner) : TComponent(owner) {}

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    bool IsSeparator() const { return caption_ == "-"; }
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool Default() const { return default_; }
    const TBitmap& Bitmap() const { return bitmap_; }
    // Loads the item's picture from a file; on failure the picture stays as it was.
    void LoadBitmapFromFile(const std::string& path);
    void SetBitmap(const TBitmap& bitmap);

    TNotifyEvent OnClick;
    void UserClick();

    ControlPeer* Peer() const { return peer_.get(); }
    void Loaded() override;

private:
    void Changed(Property property);

    std::string caption_;
    bool visible_ = true;
    bool enabled_ = true;
    bool default_ = false;
    TBitmap bitmap_;
    std::unique_ptr<ControlPeer> peer_;
};

// A menu that pops up, for the tray icon.
class TPopupMenu : public TComponent {
public:
    explicit TPopupMenu(TComponent* owner) : TComponent(owner) {}
    const std::vector<TMenuItem*>& Items() const { return items_; }
    void Add(TMenuItem& item) { items_.push_back(&item); }

private:
    std::vector<TMenuItem*> items_;
};

} // namespace vcl
