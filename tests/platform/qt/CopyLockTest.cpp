// The lock file that stands in for the session bus name: the first copy holds it, a later start
// finds it held and wakes the holder (SIGUSR1, through the signal pipe: a second start), and a
// runtime folder or lock file that is not what it should be takes no part.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "QtTestSupport.h"
#include "platform/qt/CopyLock.h"

namespace qtbackend::testing {
namespace {

class CopyLockTest : public QtFixture {
protected:
    void SetUp() override
    {
        QtFixture::SetUp();
        char pattern[] = "/tmp/tavenor-copylock-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        runtime = pattern;
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        savedRuntime = old ? old : "";
        hadRuntime = old != nullptr;
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        app->OnSecondStart = [this](vcl::TComponent*) { ++secondStarts; };
    }
    void TearDown() override
    {
        if (hadRuntime)
            setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        std::filesystem::remove_all(runtime);
        QtFixture::TearDown();
    }

    std::string runtime;
    std::string savedRuntime;
    bool hadRuntime = false;
    int secondStarts = 0;
};

TEST_F(CopyLockTest, TheFirstCopyHoldsTheLockAndALaterStartWakesIt)
{
    auto first = std::make_unique<CopyLock>("cz.orvelin.Tavenor.lock");
    ASSERT_EQ(first->Take(), CopyLock::Result::Held);
    EXPECT_EQ(std::filesystem::status(runtime + "/cz.orvelin.Tavenor.lock").permissions() &
                  std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    CopyLock second("cz.orvelin.Tavenor.lock");
    EXPECT_EQ(second.Take(), CopyLock::Result::OtherWoken);
    EXPECT_TRUE(RunUntil([this] { return secondStarts == 1; })) << "the holder heard of the second start";

    first.reset(); // the first copy ends
    CopyLock third("cz.orvelin.Tavenor.lock");
    EXPECT_EQ(third.Take(), CopyLock::Result::Held) << "a lock nobody holds is free, the file left behind or not";
}

TEST_F(CopyLockTest, WhatIsNotAPrivateFolderOrARegularFileTakesNoPart)
{
    struct Row {
        const char* name;
        std::function<void(const std::string& runtimeFolder, const std::string& lockPath)> prepare;
    };
    const Row rows[] = {
        {"a runtime folder others may enter", [](const std::string& folder, const std::string&) {
             chmod(folder.c_str(), 0755);
         }},
        {"no runtime folder", [](const std::string&, const std::string&) { unsetenv("XDG_RUNTIME_DIR"); }},
        {"a relative runtime folder", [](const std::string&, const std::string&) {
             setenv("XDG_RUNTIME_DIR", "run", 1);
         }},
        {"a FIFO as the lock file", [](const std::string&, const std::string& lock) { mkfifo(lock.c_str(), 0600); }},
        {"a link as the lock file", [](const std::string& folder, const std::string& lock) {
             std::filesystem::create_symlink(folder + "/elsewhere", lock);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string lock = runtime + "/cz.orvelin.Tavenor.lock";
        std::filesystem::remove(lock);
        chmod(runtime.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        row.prepare(runtime, lock);

        // Every start runs: none holds or finds a lock here.
        CopyLock first("cz.orvelin.Tavenor.lock");
        CopyLock second("cz.orvelin.Tavenor.lock");
        EXPECT_EQ(first.Take(), CopyLock::Result::Held);
        EXPECT_EQ(second.Take(), CopyLock::Result::Held);
        EXPECT_FALSE(std::filesystem::exists(runtime + "/elsewhere")) << "nothing is made through a link";
    }
    EXPECT_EQ(secondStarts, 0);
}

} // namespace
} // namespace qtbackend::testing
