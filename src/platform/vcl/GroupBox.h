#pragma once

#include "platform/vcl/Control.h"

namespace vcl {

// A framed group of controls with an optional caption.
class TGroupBox : public TWinControl {
public:
    explicit TGroupBox(TComponent* owner) : TWinControl(owner, ControlKind::GroupBox) { SetTabStop(false); }
};

// A sunken frame drawn around other controls; it holds none.
class TBevel : public TControl {
public:
    explicit TBevel(TComponent* owner) : TControl(owner, ControlKind::Bevel) {}
};

} // namespace vcl
