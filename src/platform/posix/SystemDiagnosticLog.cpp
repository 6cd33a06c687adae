#include "platform/posix/SystemDiagnosticLog.h"

#include <systemd/sd-journal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>

namespace os {

SystemDiagnosticLog::SystemDiagnosticLog() : journal_(::access("/run/systemd/journal/socket", F_OK) == 0) {}

void SystemDiagnosticLog::WriteLine(const std::string& line)
{
    // The journal stamps its own time; standard error gets the local time, to the millisecond (the
    // log may begin before the program's clock is installed).
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const long millis = static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm local{};
    ::localtime_r(&seconds, &local);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d.%03ld", local.tm_hour, local.tm_min, local.tm_sec, millis);
    const std::string stamped = "tavenor[" + std::to_string(::getpid()) + "] " + stamp + " " + line + "\n";
    std::fputs(stamped.c_str(), stderr);
    if (journal_)
        sd_journal_send("MESSAGE=%s", line.c_str(), "PRIORITY=7", "SYSLOG_IDENTIFIER=tavenor", nullptr);
}

} // namespace os
