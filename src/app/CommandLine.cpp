#include "app/CommandLine.h"

namespace tavenor {

namespace {

const char* const VersionText = "Tavenor 1.0\n";

const char* const HelpText =
    "Použití: tavenor [--help | --version]\n"
    "\n"
    "Tavenor je budík a časovač vypnutí počítače. Spuštěný bez argumentů otevře své okno;\n"
    "běží-li už v tomto sezení, přenese do popředí okno běžícího programu a skončí.\n"
    "\n"
    "  --help     vypíše tuto nápovědu a skončí\n"
    "  --version  vypíše verzi programu a skončí\n";

} // namespace

std::optional<std::string> CommandLineAnswer(const std::vector<std::string>& arguments)
{
    for (const std::string& argument : arguments) {
        if (argument == "--help")
            return std::string(HelpText);
        if (argument == "--version")
            return std::string(VersionText);
    }
    return std::nullopt;
}

} // namespace tavenor
