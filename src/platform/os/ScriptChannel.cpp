#include "platform/os/ScriptChannel.h"

namespace os {

namespace {

// Installed by the backend for the run of the program; not owned.
ScriptChannel* installedScriptChannel = nullptr;

} // namespace

void InstallScriptChannel(ScriptChannel* channel)
{
    installedScriptChannel = channel;
}

ScriptChannel* CurrentScriptChannel()
{
    return installedScriptChannel;
}

} // namespace os
