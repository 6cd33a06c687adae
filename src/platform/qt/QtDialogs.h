#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <string>

namespace vcl {
class TOpenDialog;
}

namespace qtbackend {

// The system message box of the flags (icon 0x10/0x20/0x30/0x40; OK, or Yes/No for 4), with
// Czech buttons, owned by `owner` when given. Waits in a nested loop, in which timers go on.
// Returns IDOK, or IDYES/IDNO; closing a Yes/No box is No.
int RunMessageBox(QWidget* owner, const std::string& text, const std::string& caption, unsigned flags);

// The file-open dialog with the model's title and filter, opening at the file chosen last.
// True with dialog.FileName set to the full path when the user confirmed a file.
bool RunOpenDialog(QWidget* owner, vcl::TOpenDialog& dialog);

// "desc|*.MP3;*.WAV|desc2|*.X" as Qt name filters; each pattern matches either case, since the
// designed patterns are upper case and Linux file names are mostly lower case.
QStringList NameFilters(const std::string& filter);

} // namespace qtbackend
