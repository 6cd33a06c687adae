#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/os/LoginStart.h"
#include "platform/os/SleepInhibitor.h"
#include "platform/os/WakeTimer.h"

namespace headless {

// The system's holds as the headless backend keeps them: each writes down what it was asked and
// keeps the state a real system would be left in. Tests of the real holds run the Linux and
// Windows implementations against mocks instead.
class FakeSleepInhibitor : public os::SleepInhibitor {
public:
    // The reason of the hold now held; std::nullopt: none.
    std::optional<std::string> held;
    std::vector<std::string> calls; // "Hold(<reason>)", "Release()"

    void Hold(const std::string& reason) override;
    void Release() override;
};

// A wake timer whose system answers at once, with `answer` to every Set.
class FakeWakeTimer : public os::WakeTimer {
public:
    std::optional<sysutils::TDateTime> at;
    std::string description;
    std::vector<std::string> calls; // "Set(<date and time>)", "Clear()"
    os::WakeStatus answer = os::WakeStatus::Set;
    os::WakeStatus status = os::WakeStatus::NotWanted;

    void Set(sysutils::TDateTime when, const std::string& what) override;
    void Clear() override;
    os::WakeStatus Status() const override { return status; }
    void OnStatusChange(std::function<void()> listener) override { listener_ = std::move(listener); }

private:
    void Report(os::WakeStatus now);
    std::function<void()> listener_;
};

class FakeLoginStart : public os::LoginStart {
public:
    bool enabled = false;
    std::vector<std::string> calls; // "Enable()", "Disable()"
    std::string refusal;              // what Refusal says

    void Enable() override;
    void Disable() override;
    std::string Refusal() const override { return refusal; }
};

} // namespace headless
