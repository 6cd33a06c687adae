/*
 * Answers no, so the helper refuses --registry with status 2.
 */
#include "crash/SystemRegistry.h"

namespace tavenor::crash {

bool UseTheSystemRegistry()
{
    return false;
}

} // namespace tavenor::crash
