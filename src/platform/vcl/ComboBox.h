#pragma once

#include <string>
#include <vector>

#include "platform/vcl/Control.h"

namespace vcl {

// A drop-down list the user picks from; it accepts no typed text. Setting ItemIndex from the
// program raises no event; a user's pick raises OnClick, then OnChange.
class TComboBox : public TWinControl {
public:
    explicit TComboBox(TComponent* owner) : TWinControl(owner, ControlKind::ComboBox) { SetColour(SystemColour(5)); }

    const std::vector<std::string>& Items() const { return items_; }
    void SetItems(std::vector<std::string> items);
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int index);
    std::string Text() const;

    TNotifyEvent OnClick;
    TNotifyEvent OnChange;

    void UserPick(int index);

private:
    std::vector<std::string> items_;
    int itemIndex_ = -1;
};

} // namespace vcl
