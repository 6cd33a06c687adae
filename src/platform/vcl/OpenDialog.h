#pragma once

#include <string>

#include "platform/vcl/Component.h"

namespace vcl {

// The file-open dialog. Filter is "description|patterns" pairs joined by "|".
class TOpenDialog : public TComponent {
public:
    explicit TOpenDialog(TComponent* owner) : TComponent(owner) {}

    std::string Title;
    std::string Filter;
    std::string DefaultExt;
    // The file chosen last; the dialog opens with it.
    std::string FileName;

    // Modal; true when the user confirmed a file, whose full path is then in FileName.
    bool Execute();
};

} // namespace vcl
