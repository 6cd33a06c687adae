#include "platform/win32ui/Win32Dialogs.h"

#include <vector>

#include "platform/vcl/Form.h"
#include "platform/vcl/OpenDialog.h"
#include "platform/win32ui/WideText.h"
#include "platform/win32ui/WindowPeer.h"

namespace win32ui {

namespace {

HWND OwnerWindow(vcl::TForm* owner)
{
    HWND window = owner ? HandleOf(*owner) : nullptr;
    // A hidden owner would place the box off where the user looks.
    return window && IsWindowVisible(window) ? window : nullptr;
}

// The flags the model may give: the buttons and the icon.
constexpr unsigned ModelFlags = 0x0Fu | 0xF0u;

} // namespace

int RunMessageBox(vcl::TForm* owner, const std::string& text, const std::string& caption, unsigned flags)
{
    HWND window = OwnerWindow(owner);
    UINT style = static_cast<UINT>(flags & ModelFlags) | MB_SETFOREGROUND;
    if (!window)
        style |= MB_TASKMODAL;
    const int answer = MessageBoxW(window, Widen(text).c_str(), Widen(caption).c_str(), style);
    // A Yes/No box closed otherwise counts as No, as a refusal.
    if ((flags & 0x0Fu) == MB_YESNO)
        return answer == IDYES ? IDYES : IDNO;
    return IDOK;
}

std::wstring DialogFilter(const std::string& filter)
{
    std::wstring result;
    std::size_t start = 0;
    std::vector<std::string> parts;
    while (start <= filter.size()) {
        const std::size_t bar = filter.find('|', start);
        parts.push_back(filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        result += Widen(parts[i]);
        result += L'\0';
        result += Widen(parts[i + 1]);
        result += L'\0';
    }
    result += L'\0';
    return result;
}

bool RunOpenDialog(vcl::TForm* owner, vcl::TOpenDialog& dialog)
{
    // Long paths: the dialog writes at most this many units.
    std::vector<wchar_t> file(32768, L'\0');
    std::wstring last = Widen(dialog.FileName);
    for (wchar_t& c : last)
        if (c == L'/')
            c = L'\\';
    last.copy(file.data(), file.size() - 1);
    const std::wstring filter = DialogFilter(dialog.Filter);
    const std::wstring title = Widen(dialog.Title);
    std::wstring extension = Widen(dialog.DefaultExt);
    if (!extension.empty() && extension.front() == L'.')
        extension.erase(0, 1);

    OPENFILENAMEW request{};
    request.lStructSize = sizeof request;
    request.hwndOwner = OwnerWindow(owner);
    request.lpstrFilter = filter.size() > 1 ? filter.c_str() : nullptr;
    request.nFilterIndex = 1;
    request.lpstrFile = file.data();
    request.nMaxFile = static_cast<DWORD>(file.size());
    request.lpstrTitle = title.empty() ? nullptr : title.c_str();
    request.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
    // The dialog's default options and no more: a name the user types is taken as given, also
    // when no such file is there (the sound's open says so later). The program finds its own files
    // from its folder, not the current one, which the dialog may move.
    request.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING;
    if (!GetOpenFileNameW(&request))
        return false;
    dialog.FileName = Narrow(file.data());
    return true;
}

} // namespace win32ui
