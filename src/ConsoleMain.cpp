// tavenor.com: the Windows program's console companion (console/ConsoleCompanion.h), which a
// console waits for, so that the answer comes before the next prompt and the status is the
// request's.

#include "console/ConsoleCompanion.h"
#include "platform/win32ui/ConsoleAnswer.h"

int wmain()
{
    return tavenor::RunConsoleCompanion(win32ui::ProgramArguments());
}
