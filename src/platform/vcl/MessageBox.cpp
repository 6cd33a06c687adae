#include "platform/vcl/MessageBox.h"

#include "platform/vcl/Application.h"
#include "platform/vcl/WidgetSet.h"

namespace vcl {

namespace {

int openBoxes = 0;

std::function<void(bool)>& BoxWatch()
{
    static std::function<void(bool)> watch;
    return watch;
}

// Counts a box for as long as it is open, however its wait ends.
class OpenBox {
public:
    OpenBox()
    {
        if (openBoxes++ == 0 && BoxWatch())
            BoxWatch()(true);
    }
    ~OpenBox()
    {
        if (--openBoxes == 0 && BoxWatch())
            BoxWatch()(false);
    }
    OpenBox(const OpenBox&) = delete;
    OpenBox& operator=(const OpenBox&) = delete;
};

} // namespace

int MessageBoxA(TForm* owner, const std::string& text, const std::string& caption, unsigned flags)
{
    if (Application && Application->Unattended()) {
        // Nobody is there to answer: the box is said on standard error, and a question gets No,
        // which never consents to anything.
        Application->ReportUnattended(caption, text);
        return (flags & 0x0Fu) == MB_YESNO ? IDNO : IDOK;
    }
    const OpenBox open;
    return CurrentWidgetSet().MessageBox(owner, text, caption, flags);
}

void WatchOpenBoxes(std::function<void(bool open)> watch)
{
    BoxWatch() = std::move(watch);
}

bool BoxesOpen()
{
    return openBoxes > 0;
}

void ShowMessage(const std::string& text)
{
    MessageBoxA(nullptr, text, Application ? Application->Title() : std::string(), MB_OK);
}

} // namespace vcl
