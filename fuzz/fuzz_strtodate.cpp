// StrToDate on any text: it either fails with EConvertError or gives a whole day whose DateToStr
// text reads back to the same day.

#include <cmath>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "platform/sysutils/Conversions.h"
#include "platform/sysutils/Exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const sysutils::TDateTime day = sysutils::StrToDate(text);
        FUZZ_CHECK(std::isfinite(day) && day == std::floor(day), "not a whole day: %f", day);
        FUZZ_CHECK(sysutils::StrToDate(sysutils::DateToStr(day)) == day, "DateToStr does not read back");
    } catch (const sysutils::EConvertError&) {
    }
    return 0;
}
