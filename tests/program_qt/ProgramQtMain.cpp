// The whole program on the Qt backend needs one QApplication for the run, made before any test.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/qt/QtPlatform.h"

int main(int argc, char** argv)
{
    // Also when run by hand or listed by ctest: no display, and no session bus that would be
    // spawned and outlive the run.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
    ::testing::InitGoogleTest(&argc, argv);
    qtbackend::QtPlatform platform(argc, argv);
    return RUN_ALL_TESTS();
}
