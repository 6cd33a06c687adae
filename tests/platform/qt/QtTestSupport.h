#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/qt/QtPlatform.h"
#include "platform/vcl/Application.h"

namespace qtbackend::testing {

// The one platform of the test run, made by the test main before any test.
QtPlatform& Platform();

// Where the tests leave their screenshots: the build tree.
std::string OutputPath(const std::string& fileName);

// Runs the real loop until done() holds or timeoutMs has passed; returns done(). The bound is far
// above what anything takes on a loaded machine: the wait ends as soon as done() holds.
bool RunUntil(const std::function<bool()>& done, int timeoutMs = 30000);
// Lets the loop run for a while, so that posted work and window activation happen.
void Settle(int milliseconds = 50);

// Once a visible top-level window of type W is open, hands it to act, from inside whatever loop
// is running then (a box's own loop, typically). Polls every 10 ms for up to a minute: a loaded
// machine may take seconds to show a window.
template <class W>
void WhenOpen(std::function<void(W&)> act)
{
    auto* poll = new QTimer;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, deadline, act] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* wanted = qobject_cast<W*>(window); wanted && wanted->isVisible()) {
                poll->stop();
                poll->deleteLater();
                act(*wanted);
                return;
            }
        }
        if (std::chrono::steady_clock::now() > deadline) {
            poll->stop();
            poll->deleteLater();
        }
    });
    poll->start(10);
}

// A fresh application object for each test; its forms go with it.
class QtFixture : public ::testing::Test {
protected:
    void SetUp() override { app = std::make_unique<vcl::TApplication>(); }
    void TearDown() override
    {
        app.reset();
        Settle(10);
    }
    std::unique_ptr<vcl::TApplication> app;
};

} // namespace qtbackend::testing
