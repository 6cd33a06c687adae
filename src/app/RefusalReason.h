#pragma once

#include <string>

#include "app/Arming.h"

namespace tavenor {

// What a refused request says beside the box's text: the particular fault of the fields that
// arming refused, as a user at a terminal needs it ("16:00 dnes už bylo; zítra je --datum
// 5.1.2027", "hodina 25 neexistuje (nejvýše 23)"). `box` is the text of the box arming showed;
// `conversionFailed` says that arming's unguarded date conversion failed instead (29.2. of a
// common year). Empty where there is nothing more to say.
// Goes through the fields in the order of arming's checks, so that it names the fault arming found.
std::string RefusalReason(const ArmingFields& fields, const std::string& box, bool conversionFailed,
                          sysutils::TDateTime now);

// The text of a refusal: the box's own text, and the reason indented on a line of its own.
std::string RefusalText(const std::string& box, const std::string& reason);

} // namespace tavenor
