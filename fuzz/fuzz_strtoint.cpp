// StrToInt on any text: it either fails with EConvertError or gives a number whose decimal text
// reads back to the same number.

#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "platform/sysutils/Conversions.h"
#include "platform/sysutils/Exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    int value = 0;
    bool converted = false;
    try {
        value = sysutils::StrToInt(text);
        converted = true;
    } catch (const sysutils::EConvertError&) {
    }
    int tried = 0;
    FUZZ_CHECK(sysutils::TryStrToInt(text, tried) == converted, "TryStrToInt and StrToInt disagree");
    if (converted) {
        FUZZ_CHECK(tried == value, "TryStrToInt gives another value");
        FUZZ_CHECK(sysutils::StrToInt(sysutils::IntToStr(value)) == value, "IntToStr does not read back");
    }
    return 0;
}
