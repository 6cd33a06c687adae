#include "platform/vcl/MessageBox.h"

#include "platform/vcl/Application.h"
#include "platform/vcl/WidgetSet.h"

namespace vcl {

int MessageBoxA(TForm* owner, const std::string& text, const std::string& caption, unsigned flags)
{
    return CurrentWidgetSet().MessageBox(owner, text, caption, flags);
}

void ShowMessage(const std::string& text)
{
    MessageBoxA(nullptr, text, Application ? Application->Title() : std::string(), MB_OK);
}

} // namespace vcl
