/*
 * Keeps the chosen index inside the item list, or at -1 for no choice, so that Text can index
 * without a bounds check.
 */
#include "platform/vcl/ComboBox.h"

#include "platform/vcl/Application.h"

namespace vcl {

void TComboBox::SetItems(std::vector<std::string> items)
{
    items_ = std::move(items);
    // With index 2 chosen, a new list of two items resets it; a list of three keeps it, whatever
    // item now stands there.
    if (itemIndex_ >= static_cast<int>(items_.size()))
        itemIndex_ = -1;
    Changed(Property::Items);
}

void TComboBox::SetItemIndex(int index)
{
    if (index < -1 || index >= static_cast<int>(items_.size()))
        index = -1;
    if (index == itemIndex_)
        return;
    itemIndex_ = index;
    Changed(Property::ItemIndex);
}

std::string TComboBox::Text() const
{
    return itemIndex_ >= 0 ? items_[static_cast<std::size_t>(itemIndex_)] : std::string();
}

void TComboBox::UserPick(int index)
{
    Dispatch([this, index] {
        SetFocus();
        // Taken before SetItemIndex overwrites the old index.
        const bool changed = index != itemIndex_;
        SetItemIndex(index);
        if (OnClick)
            OnClick(this);
        if (changed && OnChange)
            OnChange(this);
    });
}

} // namespace vcl
