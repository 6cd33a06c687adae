#pragma once

#include "platform/os/DiagnosticLog.h"

namespace os {

// The diagnostic log on Linux: standard error, and the journal where one runs (its socket is
// there), with the program's name as the journal's identifier, at debug priority.
class SystemDiagnosticLog : public DiagnosticLog {
public:
    SystemDiagnosticLog();
    void WriteLine(const std::string& line) override;

private:
    bool journal_ = false;
};

} // namespace os
