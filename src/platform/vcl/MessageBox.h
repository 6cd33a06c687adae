#pragma once

#include <functional>
#include <string>

namespace vcl {

class TForm;

// Flags and answers of the system message box.
enum : unsigned {
    MB_OK = 0x00,
    MB_YESNO = 0x04,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

// A modal box owned by `owner` (nullptr: the application); runs the message loop while open.
int MessageBoxA(TForm* owner, const std::string& text, const std::string& caption, unsigned flags);
// A modal box with one OK button, captioned with the application's title.
void ShowMessage(const std::string& text);

// Told `true` as the first message box opens and `false` once the last one has closed (a tick
// inside a box may open another), so that what must never run inside a box can wait for it.
// One watcher; an empty function removes it.
void WatchOpenBoxes(std::function<void(bool open)> watch);
bool BoxesOpen();

} // namespace vcl
