// The lock that every copy takes: the first copy holds it, in the runtime folder when that is this
// user's alone and in the config folder too; a later start (another process) finds it held, also
// one without that runtime folder, asks the system who holds it and wakes that copy (SIGUSR1,
// through the signal pipe: a second start); where no lock can be made safely, no copy runs; and no
// process that is not a copy of this program is ever signalled, whatever the lock file says.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "QtTestSupport.h"
#include "platform/qt/CopyLock.h"

namespace qtbackend::testing {
namespace {

constexpr const char* kLockName = "cz.orvelin.Tavenor.lock";
constexpr uid_t kNobody = 65534;

class CopyLockTest : public QtFixture {
protected:
    void SetUp() override
    {
        QtFixture::SetUp();
        char pattern[] = "/tmp/tavenor-copylock-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        runtime = root + "/run";
        config = root + "/config/Orvelin/Tavenor";
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        savedRuntime = old ? old : "";
        hadRuntime = old != nullptr;
        app->OnSecondStart = [this](vcl::TComponent*) { ++secondStarts; };
        app->BeginRun(); // a second start is heard once the start-up has finished
    }
    void TearDown() override
    {
        if (hadRuntime)
            setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        std::filesystem::remove_all(root);
        QtFixture::TearDown();
    }

    // A fresh runtime folder (0700) and no config folder yet.
    void Fresh()
    {
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(runtime);
        chmod(root.c_str(), 0755);
        chmod(runtime.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }

    // A later start: another process takes the lock and ends with what it found. `prepare` sets
    // up the start's own environment first.
    CopyLock::Result TakeInAnotherProcess(const std::function<void()>& prepare = {})
    {
        const pid_t child = fork();
        if (child == 0) {
            if (prepare)
                prepare();
            CopyLock lock(kLockName, config);
            _exit(static_cast<int>(lock.Take()));
        }
        int status = 0;
        waitpid(child, &status, 0);
        return static_cast<CopyLock::Result>(WIFEXITED(status) ? WEXITSTATUS(status) : 99);
    }

    // A process that is no copy of this program (sleep, whose default action on SIGUSR1 is to
    // end) holding the lock as a copy would: the lock and the mark that names it.
    pid_t StrangerHoldingTheLock(const std::string& path)
    {
        const pid_t child = fork();
        if (child == 0) {
            const int fd = open(path.c_str(), O_RDONLY | O_CREAT, 0600);
            struct flock mark {};
            mark.l_type = F_RDLCK;
            mark.l_start = 1;
            mark.l_len = 1;
            if (fd < 0 || flock(fd, LOCK_EX | LOCK_NB) != 0 || fcntl(fd, F_SETLK, &mark) != 0)
                _exit(1);
            execl("/bin/sleep", "sleep", "30", static_cast<char*>(nullptr)); // the locks stay
            _exit(1);
        }
        // Until the lock is seen held.
        for (int i = 0; i < 500; ++i) {
            const int probe = open(path.c_str(), O_RDWR);
            struct flock query {};
            query.l_type = F_WRLCK;
            query.l_start = 1;
            query.l_len = 1;
            const bool held = probe >= 0 && fcntl(probe, F_GETLK, &query) == 0 && query.l_type != F_UNLCK;
            if (probe >= 0)
                close(probe);
            if (held)
                return child;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return child;
    }

    static bool Alive(pid_t child) { return waitpid(child, nullptr, WNOHANG) == 0; }

    // How many of this process's open files are one of `paths` opened for writing.
    static int OpenForWriting(const std::vector<std::string>& paths)
    {
        int writing = 0;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
            std::error_code error;
            const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
            if (error || std::find(paths.begin(), paths.end(), target) == paths.end())
                continue;
            std::ifstream info("/proc/self/fdinfo/" + entry.path().filename().string());
            for (std::string line; std::getline(info, line);)
                if (line.rfind("flags:", 0) == 0 && (std::stoi(line.substr(6), nullptr, 8) & O_ACCMODE) != O_RDONLY)
                    ++writing;
        }
        return writing;
    }

    std::string root;
    std::string runtime;
    std::string config;
    std::string savedRuntime;
    bool hadRuntime = false;
    int secondStarts = 0;
};

struct WhereCase {
    const char* name;
    std::function<void(const std::string& runtime)> prepare;
    bool inRuntimeFolder;
};

TEST_F(CopyLockTest, OneCopyHoldsTheLockAndALaterStartWakesIt)
{
    const WhereCase rows[] = {
        {"a private runtime folder", [](const std::string&) {}, true},
        {"no runtime folder", [](const std::string&) { unsetenv("XDG_RUNTIME_DIR"); }, false},
        {"a relative runtime folder", [](const std::string&) { setenv("XDG_RUNTIME_DIR", "run", 1); }, false},
        {"a runtime folder others may enter (0755)", [](const std::string& folder) { chmod(folder.c_str(), 0755); }, false},
        {"a runtime folder of another user", [](const std::string& folder) { ASSERT_EQ(chown(folder.c_str(), kNobody, kNobody), 0); }, false},
        {"the config folder as the runtime folder",
         [this](const std::string&) {
             std::filesystem::create_directories(config);
             chmod(config.c_str(), 0700);
             setenv("XDG_RUNTIME_DIR", config.c_str(), 1);
         },
         false},
    };
    for (const WhereCase& row : rows) {
        SCOPED_TRACE(row.name);
        Fresh();
        row.prepare(runtime);
        secondStarts = 0;
        {
            CopyLock first(kLockName, config);
            ASSERT_EQ(first.Take(), CopyLock::Result::Held) << first.Reason();
            EXPECT_EQ(first.Path(), (row.inRuntimeFolder ? runtime : config) + "/" + kLockName);
            EXPECT_EQ(std::filesystem::status(first.Path()).permissions() & std::filesystem::perms::all,
                      std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
            EXPECT_EQ(OpenForWriting(first.HeldPaths()), 0)
                << "no lock file is open for writing: the folders may still be made read-only";

            EXPECT_EQ(TakeInAnotherProcess(), CopyLock::Result::OtherWoken);
            EXPECT_TRUE(RunUntil([this] { return secondStarts == 1; })) << "the holder heard of the second start";
            EXPECT_EQ(TakeInAnotherProcess(), CopyLock::Result::OtherWoken);
            EXPECT_TRUE(RunUntil([this] { return secondStarts == 2; })) << "and of every later one";
        } // the first copy ends
        EXPECT_EQ(TakeInAnotherProcess(), CopyLock::Result::Held) << "a lock nobody holds is free, the file left behind";
    }
}

struct LaterStartCase {
    const char* name;
    std::function<void(const std::string& root)> prepare; // in the later start only
};

TEST_F(CopyLockTest, ALaterStartWithoutTheFirstCopysRuntimeFolderStillFindsIt)
{
    // The first copy had a private runtime folder; the config folder, where the saved alarm is,
    // is the same for every start of this user's.
    const LaterStartCase rows[] = {
        {"no runtime folder", [](const std::string&) { unsetenv("XDG_RUNTIME_DIR"); }},
        {"another private runtime folder",
         [](const std::string& top) {
             const std::string other = top + "/other-run";
             mkdir(other.c_str(), 0700);
             setenv("XDG_RUNTIME_DIR", other.c_str(), 1);
         }},
        {"a runtime folder others may enter",
         [](const std::string& top) {
             const std::string open = top + "/open-run";
             mkdir(open.c_str(), 0755);
             chmod(open.c_str(), 0755);
             setenv("XDG_RUNTIME_DIR", open.c_str(), 1);
         }},
    };
    for (const LaterStartCase& row : rows) {
        SCOPED_TRACE(row.name);
        Fresh();
        secondStarts = 0;
        CopyLock first(kLockName, config);
        ASSERT_EQ(first.Take(), CopyLock::Result::Held) << first.Reason();
        EXPECT_EQ(first.HeldPaths(), (std::vector<std::string>{runtime + "/" + kLockName, config + "/" + kLockName}))
            << "the first copy holds the runtime folder's lock and the config folder's";
        EXPECT_EQ(TakeInAnotherProcess([&] { row.prepare(root); }), CopyLock::Result::OtherWoken)
            << "the later start does not run";
        EXPECT_TRUE(RunUntil([this] { return secondStarts == 1; })) << "and the first copy heard of it";
    }
}

struct ConfigFolderCase {
    const char* name;
    std::function<void(const std::string& runtime, const std::string& config)> prepare;
};

TEST_F(CopyLockTest, BesideARuntimeFolderACopyRunsWhereTheConfigFolderCannotHoldALock)
{
    const ConfigFolderCase rows[] = {
        {"a config folder that cannot be made",
         [&](const std::string&, const std::string&) { std::ofstream(root + "/config") << "a file, not a folder"; }},
        {"a config folder others may write",
         [&](const std::string&, const std::string& folder) {
             std::filesystem::create_directories(folder);
             chmod(folder.c_str(), 0777);
         }},
        {"a link as the config folder's lock",
         [&](const std::string& run, const std::string& folder) {
             std::filesystem::create_directories(folder);
             std::filesystem::create_symlink(run + "/elsewhere", folder + "/" + kLockName);
         }},
    };
    for (const ConfigFolderCase& row : rows) {
        SCOPED_TRACE(row.name);
        Fresh();
        row.prepare(runtime, config);
        CopyLock first(kLockName, config);
        ASSERT_EQ(first.Take(), CopyLock::Result::Held) << first.Reason();
        EXPECT_EQ(first.HeldPaths(), std::vector<std::string>{runtime + "/" + kLockName})
            << "the runtime folder's lock alone";
        EXPECT_EQ(TakeInAnotherProcess(), CopyLock::Result::OtherWoken) << "and it still keeps a later start out";
        EXPECT_EQ(TakeInAnotherProcess([] { unsetenv("XDG_RUNTIME_DIR"); }), CopyLock::Result::Refused)
            << "a start without a runtime folder has no lock it may take, so it does not run either";
        EXPECT_FALSE(std::filesystem::exists(runtime + "/elsewhere")) << "nothing is made through a link";
    }
}

struct RefusalCase {
    const char* name;
    std::function<void(const std::string& runtime, const std::string& config)> prepare;
    const char* reason;
};

TEST_F(CopyLockTest, WhereNoLockCanBeMadeSafelyNoCopyRuns)
{
    const auto lockIn = [](const std::string& folder) { return folder + "/" + kLockName; };
    const RefusalCase rows[] = {
        {"a link as the lock file",
         [&](const std::string& run, const std::string&) { std::filesystem::create_symlink(run + "/elsewhere", lockIn(run)); },
         "je odkaz, ne soubor"},
        {"a FIFO as the lock file", [&](const std::string& run, const std::string&) { mkfifo(lockIn(run).c_str(), 0600); },
         "je roura (FIFO), ne soubor"},
        {"a folder as the lock file",
         [&](const std::string& run, const std::string&) { std::filesystem::create_directory(lockIn(run)); },
         "je složka, ne soubor"},
        {"a lock file of another user",
         [&](const std::string& run, const std::string&) {
             std::ofstream(lockIn(run)) << "";
             ASSERT_EQ(chown(lockIn(run).c_str(), kNobody, kNobody), 0);
         },
         "patří jinému uživateli"},
        {"no runtime folder and a config folder others may write",
         [&](const std::string&, const std::string& folder) {
             unsetenv("XDG_RUNTIME_DIR");
             std::filesystem::create_directories(folder);
             chmod(folder.c_str(), 0777);
         },
         "do ní smějí zapisovat jiní"},
        {"no runtime folder and a link in the config folder",
         [&](const std::string& run, const std::string& folder) {
             unsetenv("XDG_RUNTIME_DIR");
             std::filesystem::create_directories(folder);
             std::filesystem::create_symlink(run + "/elsewhere", lockIn(folder));
         },
         "je odkaz, ne soubor"},
    };
    for (const RefusalCase& row : rows) {
        SCOPED_TRACE(row.name);
        Fresh();
        row.prepare(runtime, config);

        CopyLock first(kLockName, config);
        EXPECT_EQ(first.Take(), CopyLock::Result::Refused);
        EXPECT_NE(first.Reason().find(row.reason), std::string::npos) << first.Reason();
        EXPECT_EQ(TakeInAnotherProcess(), CopyLock::Result::Refused) << "nor does a second";
        EXPECT_FALSE(std::filesystem::exists(runtime + "/elsewhere")) << "nothing is made through a link";
    }
    EXPECT_EQ(secondStarts, 0);
}

TEST_F(CopyLockTest, NoProcessThatIsNotACopyIsSignalled)
{
    Fresh();
    const std::string lock = runtime + "/" + kLockName;

    // A stranger holds the lock: the start does not run, and the stranger is left alone.
    const pid_t holder = StrangerHoldingTheLock(lock);
    {
        CopyLock second(kLockName, config);
        EXPECT_EQ(second.Take(), CopyLock::Result::OtherSilent);
    }
    EXPECT_TRUE(Alive(holder)) << "the process holding the lock was not signalled";
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);

    // A stranger's number in the lock file, as an older copy left it: nothing is read from it.
    const pid_t stranger = fork();
    if (stranger == 0) {
        execl("/bin/sleep", "sleep", "30", static_cast<char*>(nullptr));
        _exit(1);
    }
    std::ofstream(lock, std::ios::trunc) << stranger << "\n";
    {
        CopyLock first(kLockName, config);
        EXPECT_EQ(first.Take(), CopyLock::Result::Held);
    }
    EXPECT_TRUE(Alive(stranger)) << "the number in the file was not signalled";
    kill(stranger, SIGKILL);
    waitpid(stranger, nullptr, 0);
    EXPECT_EQ(secondStarts, 0);
}

} // namespace
} // namespace qtbackend::testing
