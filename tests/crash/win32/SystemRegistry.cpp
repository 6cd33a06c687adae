/*
 * Switches the whole process to the Windows registry store and answers yes.
 */
#include "crash/SystemRegistry.h"

#include "platform/win32/WindowsRegistryStore.h"

namespace tavenor::crash {

bool UseTheSystemRegistry()
{
    os::InstallRegistryStore(os::WindowsRegistryStoreFactory());
    return true;
}

} // namespace tavenor::crash
