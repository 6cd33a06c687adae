#include "platform/os/DiagnosticLog.h"

#include <algorithm>

namespace os {

void Log(std::string_view area, const std::string& event)
{
    DiagnosticLog* installed = Installed<DiagnosticLog>();
    if (!installed)
        return;
    std::string line(area);
    line += ": ";
    line += event;
    installed->WriteLine(line);
}

bool TakeLogSwitch(std::vector<std::string>& arguments, const char* variable)
{
    const auto end = std::remove(arguments.begin(), arguments.end(), std::string("--ladit"));
    const bool given = end != arguments.end();
    arguments.erase(end, arguments.end());
    return given || (variable && std::string_view(variable) == "1");
}

} // namespace os
