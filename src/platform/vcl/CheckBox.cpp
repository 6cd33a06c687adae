/*
 * Handles a user's click on a check box, ignoring it when CanFocus is false.
 */
#include "platform/vcl/CheckBox.h"

#include "platform/vcl/Application.h"

namespace vcl {

void TCheckBox::UserClick()
{
    Dispatch([this] {
        if (!CanFocus())
            return;
        SetChecked(!checked_);
        if (OnClick)
            OnClick(this);
    });
}

} // namespace vcl
