#pragma once

#include <string>

#include "platform/os/DiagnosticLog.h"

namespace os {

// The diagnostic log on Windows: the debugger's output (OutputDebugStringW, which DebugView
// shows) and the file tavenor.log in %LOCALAPPDATA%\Orvelin\Tavenor, each line added as it comes.
class SystemDiagnosticLog : public DiagnosticLog {
public:
    SystemDiagnosticLog();
    void WriteLine(const std::string& line) override;

private:
    std::wstring file_; // empty: no folder for it
};

} // namespace os
