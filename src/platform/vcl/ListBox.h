#pragma once

#include "platform/vcl/Control.h"
#include "platform/vcl/StringList.h"

namespace vcl {

// A list of lines; the program uses a hidden one as a store.
class TListBox : public TWinControl {
public:
    explicit TListBox(TComponent* owner) : TWinControl(owner, ControlKind::ListBox) {}

    TStringList& Items() { return items_; }
    const TStringList& Items() const { return items_; }

private:
    TStringList items_;
};

} // namespace vcl
