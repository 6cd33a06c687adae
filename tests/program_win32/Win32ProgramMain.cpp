// The whole program on the native Windows backend needs the one backend of the run, made before
// any test. It needs a display: under wine, an X server (Xvfb).
#include <gtest/gtest.h>

#include "Win32Program.h"

namespace {
win32ui::Win32Platform* platform = nullptr;
}

win32ui::Win32Platform& tavenor::testing::Platform()
{
    return *platform;
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests (ctest does it at build time) needs no windows, and maybe no display.
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    win32ui::Win32Platform backend;
    platform = &backend;
    return RUN_ALL_TESTS();
}
