// StrToTime on any text: it either fails with EConvertError or gives a time of day in [0, 1)
// whose TimeToStr text reads back to the same time.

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
        const sysutils::TDateTime time = sysutils::StrToTime(text);
        FUZZ_CHECK(time >= 0 && time < 1, "a time outside one day: %f", time);
        const sysutils::TDateTime again = sysutils::StrToTime(sysutils::TimeToStr(time));
        FUZZ_CHECK(std::fabs(again - time) < 1e-9, "TimeToStr does not read back");
    } catch (const sysutils::EConvertError&) {
    }
    return 0;
}
