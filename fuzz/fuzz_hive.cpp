// The hive reader on any text: a text it accepts formats back to a text that reads as the same
// hive, and formatting that again changes nothing.

#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "platform/os/HiveSyntax.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::optional<os::Hive> hive = os::ParseHive(text);
    if (!hive)
        return 0;
    for (const os::Hive::Key& key : hive->Keys())
        FUZZ_CHECK(os::IsValidKeyPath(key.path), "an accepted hive holds an invalid key path");
    const std::string formatted = os::FormatHive(*hive);
    const std::optional<os::Hive> again = os::ParseHive(formatted);
    FUZZ_CHECK(again.has_value(), "the formatted hive does not read back");
    FUZZ_CHECK(*again == *hive, "the formatted hive reads back as another hive");
    FUZZ_CHECK(os::FormatHive(*again) == formatted, "formatting is not stable");
    return 0;
}
