#include "app/TrayHint.h"

#include <cmath>

#include "app/DateTimeText.h"
#include "platform/sysutils/Conversions.h"

namespace tavenor {

std::string TrayHintText(bool armed, sysutils::TDateTime alarmAt, sysutils::TDateTime now)
{
    if (!armed)
        return ProductText;
    const sysutils::TDateTime left = alarmAt - now;
    const double days = std::trunc(left);
    if (days > 4)
        return sysutils::IntToStr(static_cast<long long>(days)) + " dnů, " + DateTimeText(left - days);
    if (days == 1)
        return "1 den, " + DateTimeText(left - 1);
    if (days > 1)
        return sysutils::IntToStr(static_cast<long long>(days)) + " dny, " + DateTimeText(left - days);
    return DateTimeText(left);
}

} // namespace tavenor
