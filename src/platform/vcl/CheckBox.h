#pragma once

#include "platform/vcl/Control.h"

namespace vcl {

// A check box with its caption. A user's click toggles it and then raises OnClick.
class TCheckBox : public TWinControl {
public:
    explicit TCheckBox(TComponent* owner) : TWinControl(owner, ControlKind::CheckBox) {}

    bool Checked() const { return checked_; }
    void SetChecked(bool checked)
    {
        if (checked == checked_)
            return;
        checked_ = checked;
        Changed(Property::Checked);
    }

    TNotifyEvent OnClick;
    void UserClick();

private:
    bool checked_ = false;
};

} // namespace vcl
