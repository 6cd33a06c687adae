#pragma once

#include <string>
#include <vector>

#include "platform/os/ScriptChannel.h"

namespace tavenor {

// The program's reverse-DNS name, shared by its session-bus name, its menu entry, its icon and
// its software-centre entry.
inline constexpr const char* ApplicationId = "cz.orvelin.Tavenor";

// What a later start says when the copy that holds the session does not answer it.
inline constexpr const char* OtherCopySilentText = "Tavenor: program už v tomto sezení běží, ale neodpovídá.";

// The exit status of a command line the program does not understand, as GNU programs have it.
inline constexpr int WrongUsageStatus = 2;

// What a start's arguments ask for, read in the GNU manner: long options with their value after
// a blank or a "=", "-h" and "-V", "--" before arguments that are not
// options. The first "--help" or "--version" answers at once; a fault found before it makes the
// command line wrong.
// How a start shows the program: its window, or straight in the tray (minimized where there is
// none), as the start at login does.
enum class StartMode { Window, InTray };

// The option that starts the program in the tray; the autostart entry gives it.
inline constexpr const char* InTrayOption = "--v-liste";

struct CommandLine {
    enum class Kind {
        Start,   // no arguments: the program starts
        Answer,  // `text` goes to standard output, then the start ends
        Wrong,   // `text` is the Czech line of the fault; nothing is started or asked
        Request, // `verb` with `request` goes to the session's running copy
    };
    Kind kind = Kind::Start;
    std::string text;
    os::ScriptVerb verb = os::ScriptVerb::Status;
    // For Start.
    StartMode start = StartMode::Window;
    // For Arm: each given option under its long name without the dashes, its value as given.
    os::ScriptMap request;
};

// `toolkitOptions` are options of the window toolkit, each taking a value ("-platform",
// "-session"), that the program leaves to the toolkit: they neither make the command line wrong
// nor count as a request.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments,
                             const std::vector<std::string>& toolkitOptions = {});

// What a wrong command line prints on standard error: the fault after the program's name, the
// usage line and where the help is.
std::string WrongCommandLineText(const std::string& fault);

} // namespace tavenor
