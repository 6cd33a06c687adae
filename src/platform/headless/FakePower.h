#pragma once

#include <chrono>
#include <vector>

#include "platform/os/PowerService.h"

namespace headless {

class VirtualLoop;

// A power manager that only writes down what it was asked, answering after `answerAfter` of
// virtual time, waited for in the loop as the real one waits (timers run meanwhile). Tests that
// check the real requests use the logind client against a mock on a private bus instead.
class FakePowerService : public os::PowerService {
public:
    explicit FakePowerService(VirtualLoop& loop) : loop_(loop) {}

    bool reachable = true;
    // When it is a failure, every request is refused with it.
    os::PowerOutcome answer;
    std::chrono::milliseconds answerAfter{0};
    std::vector<os::PowerRequest> requests;

    bool Reachable() override { return reachable; }
    os::PowerOutcome Request(os::PowerRequest request) override;

private:
    VirtualLoop& loop_;
};

} // namespace headless
