#include "app/DateTimeText.h"

#include <cmath>

#include "platform/sysutils/Conversions.h"

namespace tavenor {

std::string DateTimeText(sysutils::TDateTime value)
{
    if (value < 1)
        return sysutils::TimeToStr(value);
    if (value - std::trunc(value) == 0)
        return sysutils::DateToStr(value);
    return sysutils::DateTimeToStr(value);
}

} // namespace tavenor
