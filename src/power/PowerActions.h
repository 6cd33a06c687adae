#pragma once

#include <cstdint>
#include <string>

namespace tavenor {

// What a power action needs of the windows.
class PowerHost {
public:
    virtual ~PowerHost() = default;
    // Closes the main window: its close handler stores the alarm and the colour and asks the
    // application to end. A failure of the handler leaves the action before any request.
    virtual void CloseMainWindow() = 0;
    // The box that says a power action did not happen (warning icon, OK, owned by the main window).
    virtual void ShowPowerFailure(const std::string& text, const std::string& caption) = 0;
};

// "Taking the shutdown privilege": whether the power manager is on the bus now, asked afresh.
bool EnableShutdownPrivilege();

// Log off, standby, restart, power off or hibernate (kinds 1 to 5; any other does nothing).
// The closing actions close the main window first and then make their request while the program
// still runs; standby keeps it running. Hibernate without the power manager does nothing but say
// so. A request that cannot be made or is refused is said in one box, and the program goes on as
// after a request that was taken: a closing action still ends it.
void RunPowerAction(std::int32_t kind, PowerHost& host);

inline constexpr const char* PowerFailureCaption = "Akce se nezdařila";

} // namespace tavenor
