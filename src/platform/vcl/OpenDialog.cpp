#include "platform/vcl/OpenDialog.h"

#include "platform/vcl/Application.h"
#include "platform/vcl/WidgetSet.h"

namespace vcl {

bool TOpenDialog::Execute()
{
    // Nobody is there to choose a file: as if the dialog had been cancelled.
    if (Application && Application->Unattended())
        return false;
    return CurrentWidgetSet().ExecuteOpenDialog(*this);
}

} // namespace vcl
