#include "platform/headless/FakePower.h"

#include "platform/headless/VirtualLoop.h"

namespace headless {

os::PowerOutcome FakePowerService::Request(os::PowerRequest request)
{
    requests.push_back(request);
    if (answerAfter > std::chrono::milliseconds::zero()) {
        bool answered = false;
        loop_.At(answerAfter, [&answered] { answered = true; });
        loop_.RunUntil([&answered] { return answered; });
    }
    if (!reachable)
        return {os::PowerFailure::ManagerAbsent, {}};
    return answer;
}

} // namespace headless
