#include "app/FieldRules.h"

#include "platform/sysutils/Conversions.h"

namespace tavenor {

int WrapOuterStep(int value, SpinRange range)
{
    if (value == range.max)
        return range.min + 1;
    if (value == range.min)
        return range.max - 1;
    return value;
}

int HighestLead(int unit)
{
    return unit == luHours ? 23 : 59;
}

int LeadSpinMax(int unit)
{
    return HighestLead(unit) + 1;
}

std::string TwoDigits(int value)
{
    std::string text = sysutils::IntToStr(value);
    if (value < 10)
        text.insert(0, 1, '0');
    return text;
}

} // namespace tavenor
