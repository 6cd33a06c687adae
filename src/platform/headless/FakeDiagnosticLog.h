#pragma once

#include <string>
#include <vector>

#include "platform/os/DiagnosticLog.h"

namespace headless {

// The diagnostic log as a test reads it: every line, oldest first. Installed for as long as it
// lives, so that a test turns the log on by making one.
class FakeDiagnosticLog : public os::DiagnosticLog {
public:
    FakeDiagnosticLog() = default;
    FakeDiagnosticLog(const FakeDiagnosticLog&) = delete;
    FakeDiagnosticLog& operator=(const FakeDiagnosticLog&) = delete;

    void WriteLine(const std::string& line) override { lines.push_back(line); }

    std::vector<std::string> lines;

private:
    os::InstallScope<os::DiagnosticLog> installed_{*this};
};

} // namespace headless
