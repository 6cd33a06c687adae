// The one way a seam is installed: a scope puts its implementation in place for its life and the
// one before back after it, found by Installed<Seam>() where the program may do without and by
// Required<Seam>() where it may not.

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/os/Installed.h"
#include "platform/os/LoginStart.h"
#include "platform/os/PowerService.h"

namespace os {
namespace {

class CountingLoginStart : public LoginStart {
public:
    int enabled = 0;
    void Enable() override { ++enabled; }
    void Disable() override {}
};

class NoPower : public PowerService {
public:
    bool Reachable() override { return false; }
    PowerOutcome Request(PowerRequest) override { return {}; }
};

TEST(InstalledTest, AScopeInstallsTheSeamItsImplementationImplementsAndPutsBackTheOneBefore)
{
    ASSERT_EQ(Installed<LoginStart>(), nullptr) << "nothing is installed before a scope";
    CountingLoginStart outer;
    CountingLoginStart inner;
    {
        InstallScope outerScope(outer); // deduced as the LoginStart seam, not CountingLoginStart
        EXPECT_EQ(Installed<LoginStart>(), &outer);
        {
            InstallScope innerScope(inner);
            Installed<LoginStart>()->Enable();
        }
        EXPECT_EQ(Installed<LoginStart>(), &outer) << "the inner scope put the outer one back";
    }
    EXPECT_EQ(Installed<LoginStart>(), nullptr) << "and the outer scope nothing";
    EXPECT_EQ(inner.enabled, 1);
    EXPECT_EQ(outer.enabled, 0);
}

TEST(InstalledTest, ARequiredSeamThatIsNotInstalledIsAFaultOfTheStartUp)
{
    EXPECT_THROW(Required<PowerService>(), std::logic_error);
    NoPower power;
    InstallScope installed(power);
    EXPECT_EQ(&Required<PowerService>(), &power);
}

} // namespace
} // namespace os
