#pragma once

#include <string>

namespace vcl {
class TForm;
class TOpenDialog;
} // namespace vcl

namespace win32ui {

// The system's message box (MessageBoxW) with the model's flags, which are the system's own; the
// button texts are the system's, in the user's language. Owned by the form when it is shown;
// otherwise it disables all the program's windows while it is open and comes to the front, as
// a box raised from the tray must. Returns IDOK, or IDYES/IDNO.
int RunMessageBox(vcl::TForm* owner, const std::string& text, const std::string& caption, unsigned flags);

// The system's file-open dialog (GetOpenFileNameW) with the dialog's title, filter and default
// extension, opening at the file chosen last. True with the full path in FileName when the user
// confirmed an existing file.
bool RunOpenDialog(vcl::TForm* owner, vcl::TOpenDialog& dialog);

// "description|patterns|..." as the dialog's filter: pairs ending in a zero, a zero after all.
std::wstring DialogFilter(const std::string& filter);

} // namespace win32ui
