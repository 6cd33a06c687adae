#pragma once

// The real program on the Qt backend, started as main() starts it, in temporary folders; the one
// QApplication is made by the test executable's main.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QtTest/QTest>

#include <optional>
#include <string>

#include "platform/os/TemporaryProgramFolders.h"
#include "platform/qt/WidgetPeer.h"
#include "platform/vcl/Application.h"
#include "ui/Startup.h"
#include "ui/Tavenor.h"

namespace tavenor::testing {

// Lets the real loop run for a while, so that posted work and the window's exposure happen.
inline void Settle(int milliseconds = 50)
{
    bool over = false;
    QTimer::singleShot(milliseconds, [&over] { over = true; });
    while (!over)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

class QtProgramFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        folders.emplace("tavenor-qt", "alice");
        for (const char* name : {"names.dat", "bmp", "glyphs"})
            folders->CopyIntoProgramFolder(std::string(TAVENOR_SOURCE_DIR "/data/") + name, name);

        CreateProgram();
        vcl::Application->BeginRun();
        window = qtbackend::WidgetOf(*Form1);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        Settle();
    }

    void TearDown() override
    {
        DestroyProgram();
        Settle(10);
        folders.reset();
    }

    template <class W>
    W* WidgetAs(const vcl::TControl& control)
    {
        return qobject_cast<W*>(qtbackend::WidgetOf(control));
    }

    std::optional<os::TemporaryProgramFolders> folders;
    QWidget* window = nullptr;
};

} // namespace tavenor::testing
