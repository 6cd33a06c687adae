#include "platform/headless/FakePower.h"

#include "platform/headless/VirtualLoop.h"

namespace headless {

os::PowerOutcome FakePowerService::Request(os::PowerRequest request)
{
    requests.push_back(request);
    if (answerAfterMs > 0) {
        bool answered = false;
        loop_.At(answerAfterMs, [&answered] { answered = true; });
        loop_.RunUntil([&answered] { return answered; });
    }
    if (!reachable)
        return {os::PowerFailure::ManagerAbsent, {}};
    return answer;
}

} // namespace headless
