#include "platform/media/SoundFileError.h"

#include "platform/sysutils/Exceptions.h"

namespace media {

void ThrowCannotOpen(const std::string& path, const std::string& reason)
{
    throw sysutils::EMCIDeviceError("Soubor „" + path + "“ nelze otevřít: " + reason + ".");
}

void ThrowCannotPlay(const std::string& path, const std::string& reason)
{
    throw sysutils::EMCIDeviceError("Soubor „" + path + "“ nelze přehrát: " + reason + ".");
}

} // namespace media
