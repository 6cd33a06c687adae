#include "app/TrayHint.h"

#include <cmath>

#include "app/DateTimeText.h"
#include "platform/sysutils/Conversions.h"

namespace tavenor {

std::string TrayHintText(bool armed, sysutils::TDateTime alarmAt, sysutils::TDateTime now)
{
    if (!armed)
        return ProductText;
    // The difference of two instants near 46000 days carries noise far below a millisecond; taken
    // to whole milliseconds first (as the time text is), exactly five days left is not read as
    // "4 dny, 0:00:00".
    const sysutils::TDateTime left = std::round((alarmAt - now) / sysutils::OneMillisecond) * sysutils::OneMillisecond;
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
