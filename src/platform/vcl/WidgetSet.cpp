/*
 * Holds the program's one widget set and one event loop; a backend installs them first, since the
 * getters throw std::logic_error while the pointer is null.
 */
#include "platform/vcl/WidgetSet.h"

#include <stdexcept>

namespace vcl {

namespace {
// Not owned: installing another just replaces the pointer and deletes nothing.
WidgetSet* installedWidgets = nullptr;
EventLoop* installedLoop = nullptr;
} // namespace

void InstallWidgetSet(WidgetSet* widgets) { installedWidgets = widgets; }

WidgetSet& CurrentWidgetSet()
{
    if (!installedWidgets)
        throw std::logic_error("no widget set installed: a backend must be set up before any window");
    return *installedWidgets;
}

void InstallEventLoop(EventLoop* loop) { installedLoop = loop; }

EventLoop& CurrentEventLoop()
{
    if (!installedLoop)
        throw std::logic_error("no event loop installed: a backend must be set up before any timer or window");
    return *installedLoop;
}

} // namespace vcl
