#pragma once

// What pressing "Aktivovat" must do with the fields as they stand, worked out on its own from the
// rules of arming: the first fault's box, a conversion the default report shows, or the alarm's
// instant and lead. The soak compares the program against it at every arming.

#include <string>

#include "platform/sysutils/DateTime.h"

namespace tavenor::soak {

struct ArmingInput {
    int mode = 0;
    std::string hours, minutes, seconds, day, month, year;
    bool warn = false;
    std::string lead;
    int leadUnit = 0;
    sysutils::TDateTime previousLead = 0; // NewWarningLead before the click
    sysutils::TDateTime now = 0;
};

struct ArmingOutcome {
    enum class Kind { Armed, Box, DefaultReport } kind = Kind::Armed;
    std::string caption;  // Box: the box's caption
    std::string text;     // Box or DefaultReport: the box's text
    sysutils::TDateTime alarmAt = 0;
    sysutils::TDateTime lead = 0;
};

ArmingOutcome PredictArming(const ArmingInput& input);

} // namespace tavenor::soak
