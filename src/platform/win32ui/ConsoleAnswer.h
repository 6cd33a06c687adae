#pragma once

#include <string>
#include <vector>

namespace win32ui {

// The program's own arguments in UTF-8, without its name: the command line the system passed,
// split by the system's rules (CommandLineToArgvW).
std::vector<std::string> ProgramArguments();

enum class AnswerKind {
    Information, // standard output; a box with the information icon
    Error,       // standard error; a box with the error icon
};

enum class AnswerShownOn { Console, Box };

// Shows a GUI program's answer to its command line where its user is looking: on the standard
// handle it was given (a pipe or a file, or wine's terminal), else on the console of the program
// that started it (AttachConsole(ATTACH_PARENT_PROCESS)), else in a message box captioned
// "Tavenor". A box waits until it is closed. The text is UTF-8; a console gets it in UTF-16
// (WriteConsoleW), a pipe or a file in the output code page of the process's console where it
// has one (the console companion), else in UTF-8, as it is (the window program). A console, a
// terminal and a box show its control characters as escapes (os::WithVisibleControls); a pipe or
// a file gets them unchanged.
AnswerShownOn ShowAnswer(const std::string& text, AnswerKind kind);

// The text on the standard output or error only, by the same rules; false where that handle is
// missing or the text did not all go.
bool WriteToStandardHandle(const std::string& text, AnswerKind kind);

} // namespace win32ui
