#include "platform/vcl/OpenDialog.h"

#include "platform/vcl/WidgetSet.h"

namespace vcl {

bool TOpenDialog::Execute()
{
    return CurrentWidgetSet().ExecuteOpenDialog(*this);
}

} // namespace vcl
