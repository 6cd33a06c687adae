// The native backend's own tests need the one backend of the run, made before any test, and a
// display: under wine, an X server (Xvfb).
#include <gtest/gtest.h>

#include "platform/win32ui/Win32Platform.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests (ctest does it at build time) needs no windows, and maybe no display.
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    win32ui::Win32Platform backend;
    return RUN_ALL_TESTS();
}
