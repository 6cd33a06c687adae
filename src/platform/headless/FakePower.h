#pragma once

#include <string>
#include <vector>

#include "platform/os/PowerService.h"

namespace headless {

// A power manager that only writes down what it was asked. Tests that check the real requests
// use the logind client against a mock on a private bus instead.
class FakePowerService : public os::PowerService {
public:
    bool reachable = true;
    // When not empty, every request is refused with this reason.
    std::string refusal;
    std::vector<os::PowerRequest> requests;

    bool Reachable() override { return reachable; }
    os::PowerOutcome Request(os::PowerRequest request) override
    {
        requests.push_back(request);
        if (!reachable)
            return {false, "správce napájení není dostupný"};
        if (!refusal.empty())
            return {false, refusal};
        return {true, {}};
    }
};

} // namespace headless
