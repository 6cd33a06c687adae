// The Qt backend's tests need one QApplication for the whole run, made before any test.
#include <gtest/gtest.h>

#include <QTimer>

#include <cstdlib>

#include "QtTestSupport.h"

namespace qtbackend::testing {

namespace {
QtPlatform* platform = nullptr;
} // namespace

QtPlatform& Platform() { return *platform; }

std::string OutputPath(const std::string& fileName)
{
    return std::string(TAVENOR_TEST_OUTPUT_DIR) + "/" + fileName;
}

bool RunUntil(const std::function<bool()>& done, int timeoutMs)
{
    bool timedOut = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&timedOut] { timedOut = true; });
    guard.start(timeoutMs);
    Platform().RunUntil([&] { return timedOut || done(); });
    return done();
}

void Settle(int milliseconds)
{
    bool over = false;
    QTimer wake;
    wake.setSingleShot(true);
    QObject::connect(&wake, &QTimer::timeout, [&over] { over = true; });
    wake.start(milliseconds);
    Platform().RunUntil([&over] { return over; });
}

} // namespace qtbackend::testing

int main(int argc, char** argv)
{
    // Also when run by hand or listed by ctest: no display, and no session bus that would be
    // spawned and outlive the run.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
    ::testing::InitGoogleTest(&argc, argv);
    qtbackend::QtPlatform platform(argc, argv);
    qtbackend::testing::platform = &platform;
    return RUN_ALL_TESTS();
}
