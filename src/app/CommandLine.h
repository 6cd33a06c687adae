#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tavenor {

// The program's reverse-DNS name, shared by its session-bus name, its menu entry, its icon and
// its software-centre entry.
inline constexpr const char* ApplicationId = "cz.orvelin.Tavenor";

// What a later start says when the copy that holds the session does not answer it.
inline constexpr const char* OtherCopySilentText = "Tavenor: program už v tomto sezení běží, ale neodpovídá.";

// What a start with these arguments (without the program's own name) prints on standard output
// before ending at once: the help for "--help", the version for "--version", whichever comes
// first. Nothing for any other arguments, which are ignored: the program starts.
std::optional<std::string> CommandLineAnswer(const std::vector<std::string>& arguments);

} // namespace tavenor
