#include "platform/vcl/MessageBox.h"

#include "platform/vcl/Application.h"
#include "platform/vcl/WidgetSet.h"

namespace vcl {

int MessageBoxA(TForm* owner, const std::string& text, const std::string& caption, unsigned flags)
{
    if (Application && Application->Unattended()) {
        // Nobody is there to answer: the box is said on standard error, and a question gets No,
        // which never consents to anything.
        Application->ReportUnattended(caption, text);
        return (flags & 0x0Fu) == MB_YESNO ? IDNO : IDOK;
    }
    return CurrentWidgetSet().MessageBox(owner, text, caption, flags);
}

void ShowMessage(const std::string& text)
{
    MessageBoxA(nullptr, text, Application ? Application->Title() : std::string(), MB_OK);
}

} // namespace vcl
