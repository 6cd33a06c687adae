/*
 * Runs the reading and saving of stored files against real files, links, FIFOs and modes in a
 * folder made for each case. Reading is checked by a table of what may stand at a path. Saving is
 * checked by the bytes, the mode and the folder's listing afterwards, which shows whether a
 * temporary file stayed behind. Calls that could block on a FIFO go through a watchdog thread, and
 * cases that depend on permissions run as an unprivileged user, because root passes over file
 * modes.
 */
#include <gtest/gtest.h>

#include <sys/file.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "../../../support/AsUnprivilegedUser.h"
#include "../TempFolder.h"
#include "platform/os/Files.h"

namespace os {
namespace {

namespace fs = std::filesystem;
using testing::AsUnprivilegedUser;
using testing::GiveToUnprivilegedUser;
using testing::Listing;
using testing::ModeOf;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

// Runs a call that must come back at once (a FIFO must not block it); a call that hangs fails
// the test after a generous wait instead of hanging the run.
template <typename Result>
Result WithoutHanging(const std::function<Result()>& call)
{
    // The detached thread may still be running the task when this function is left, so both sides
    // share ownership of it.
    auto task = std::make_shared<std::packaged_task<Result()>>(call);
    std::future<Result> result = task->get_future();
    std::thread([task] { (*task)(); }).detach();
    if (result.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        ADD_FAILURE() << "the call hung";
        // The stuck thread may still use the caller's locals, so the process ends at once, without
        // unwinding or destructors. The remaining tests don't run.
        std::_Exit(1);
    }
    return result.get();
}

// One row of the reading table: how the path is set up, how many bytes may be read, and what must
// come back. The flag cut tells a shortened result from a whole one: 100 bytes under a limit of 64
// give 64 bytes and true, while 64 bytes under the same limit give all 64 and false.
struct ReadCase {
    const char* name;
    std::function<void(const TempFolder&)> make; // makes folder/"file"
    std::size_t limit;
    ReadStatus status;
    std::string bytes;
    bool cut;
};

TEST(StoredFiles, OnlyARegularFileIsRead)
{
    const std::string hundred(100, '7');
    const ReadCase cases[] = {
        {"a regular file", [](const TempFolder& f) { WriteBytes(f / "file", "15780518"); }, kWholeFile,
         ReadStatus::Read, "15780518", false},
        {"nothing there", [](const TempFolder&) {}, kWholeFile, ReadStatus::Missing, "", false},
        {"a folder", [](const TempFolder& f) { fs::create_directory(f / "file"); }, kWholeFile,
         ReadStatus::NotRegular, "", false},
        {"a FIFO nobody writes to", [](const TempFolder& f) { ::mkfifo((f / "file").c_str(), 0600); }, kWholeFile,
         ReadStatus::NotRegular, "", false},
        {"a link to an endless device", [](const TempFolder& f) { fs::create_symlink("/dev/zero", f / "file"); },
         kWholeFile, ReadStatus::NotRegular, "", false},
        {"a link to a regular file",
         [](const TempFolder& f) {
             // The target has to lie in the row's folder too, so that it goes away with it.
             WriteBytes(f / "target", "255");
             fs::create_symlink(f / "target", f / "file");
         },
         kWholeFile, ReadStatus::Read, "255", false},
        {"a link that points nowhere", [](const TempFolder& f) { fs::create_symlink(f / "gone", f / "file"); },
         kWholeFile, ReadStatus::Missing, "", false},
        {"a file longer than the limit", [&](const TempFolder& f) { WriteBytes(f / "file", hundred); }, 64,
         ReadStatus::Read, std::string(64, '7'), true},
        {"a file exactly as long as the limit", [](const TempFolder& f) { WriteBytes(f / "file", std::string(64, 'x')); },
         64, ReadStatus::Read, std::string(64, 'x'), false},
        {"a limit of nothing", [](const TempFolder& f) { WriteBytes(f / "file", "1"); }, 0, ReadStatus::Read, "", true},
    };
    for (const ReadCase& row : cases) {
        // Each row gets its own folder, since all of them use the name "file".
        TempFolder folder;
        row.make(folder);
        const std::string path = folder / "file";
        // Opening a FIFO for reading normally waits for a writer, and /dev/zero has no end, so a
        // wrong read could hang here.
        const StoredFile file = WithoutHanging<StoredFile>([&] { return ReadStoredFile(path, row.limit); });
        EXPECT_EQ(file.status, row.status) << row.name;
        EXPECT_EQ(file.bytes, row.bytes) << row.name;
        EXPECT_EQ(file.cut, row.cut) << row.name;
    }
    TempFolder folder;
    WriteBytes(folder / "plain", "x");
    // Here "plain" is a file, so it can't contain anything. The status must differ from Missing,
    // which a caller could take as leave to create the file.
    EXPECT_EQ(ReadStoredFile(folder / "plain/file").status, ReadStatus::NoFolder)
        << "a path through a file is not a missing file";
}

// The checks run in a callback that returns an empty string for success or a sentence naming the
// failure, so the parent's comparison prints the reason.
TEST(StoredFiles, AnUnreadableFileIsNeitherReadNorCalledMissing)
{
    TempFolder folder;
    ASSERT_TRUE(GiveToUnprivilegedUser(folder.Path()));
    const std::string path = folder / "registry.reg";
    EXPECT_EQ(AsUnprivilegedUser([&]() -> std::string {
                  // The file is written by the unprivileged user, who therefore owns it and may
                  // change its mode; mode 0 then denies reading even to the owner.
                  WriteBytes(path, "secret");
                  ::chmod(path.c_str(), 0);
                  const StoredFile file = ReadStoredFile(path);
                  if (file.status != ReadStatus::NoPermission)
                      return "an unreadable file reads as status " + std::to_string(static_cast<int>(file.status));
                  return std::string();
              }),
              "");
}

// The member folder must stay declared before path, whose initializer uses it; members are built
// in the order of declaration.
class SavingAFile : public ::testing::Test {
protected:
    TempFolder folder;
    std::string path = folder / "Color.dat";
};

TEST_F(SavingAFile, WritesExactlyTheBytesAndLeavesNoTemporaryFile)
{
    ASSERT_TRUE(SaveStoredFile(path, "15780518", SaveKind::UserFile));
    EXPECT_EQ(ReadBytes(path), "15780518");
    ASSERT_TRUE(SaveStoredFile(path, "-2147483633", SaveKind::UserFile));
    EXPECT_EQ(ReadBytes(path), "-2147483633") << "an existing file is emptied first";
    // The full listing proves that no temporary name stays beside the file after either save.
    EXPECT_EQ(Listing(folder.Path()), std::vector<std::string>{"Color.dat"});
}

// The two kinds of save treat an existing mode differently: UserFile carries 0640 over to the new
// content, while Private turns 0644 into 0600 whatever was there before.
TEST_F(SavingAFile, KeepsTheModeOfAUsersFileAndMakesThePrivateOnePrivate)
{
    WriteBytes(path, "1");
    ::chmod(path.c_str(), 0640);
    ASSERT_TRUE(SaveStoredFile(path, "2", SaveKind::UserFile));
    EXPECT_EQ(ModeOf(path), 0640u) << "the user's file keeps the mode the user gave it";

    const std::string hive = folder / "registry.reg";
    WriteBytes(hive, "old");
    ::chmod(hive.c_str(), 0644);
    ASSERT_TRUE(SaveStoredFile(hive, "new", SaveKind::Private));
    EXPECT_EQ(ModeOf(hive), 0600u) << "the hive is the user's alone";
}

// A save that renamed its temporary file onto the link itself would turn the link into a plain
// file and leave the target stale. Both listings are compared, so a left-over in either folder
// shows.
TEST_F(SavingAFile, WritesThroughALinkToItsTarget)
{
    const std::string dotfiles = folder / "dotfiles";
    fs::create_directory(dotfiles);
    WriteBytes(dotfiles + "/Color.dat", "1");
    fs::create_symlink(dotfiles + "/Color.dat", path);

    ASSERT_TRUE(SaveStoredFile(path, "12639424", SaveKind::UserFile));
    EXPECT_TRUE(fs::is_symlink(path)) << "the link stays a link";
    EXPECT_EQ(ReadBytes(dotfiles + "/Color.dat"), "12639424") << "the target gets the bytes";
    EXPECT_EQ(Listing(dotfiles), std::vector<std::string>{"Color.dat"}) << "the replacement happened there";
    EXPECT_EQ(Listing(folder.Path()), (std::vector<std::string>{"Color.dat", "dotfiles"}));
}

// With a live link the target is written, but with a dangling one the link itself gives way.
// Otherwise whoever placed the link would choose where a new file appears.
TEST_F(SavingAFile, ReplacesALinkThatPointsNowhereInsteadOfCreatingItsTarget)
{
    const std::string elsewhere = folder / "elsewhere";
    fs::create_directory(elsewhere);
    fs::create_symlink(elsewhere + "/planted", path);

    EXPECT_FALSE(FileCreate(path)) << "creating the file must not create the link's target";
    EXPECT_FALSE(fs::exists(elsewhere + "/planted"));

    ASSERT_TRUE(SaveStoredFile(path, "255", SaveKind::UserFile));
    EXPECT_FALSE(fs::exists(elsewhere + "/planted")) << "nothing appears where the link pointed";
    EXPECT_FALSE(fs::is_symlink(path));
    EXPECT_EQ(ReadBytes(path), "255");
}

TEST_F(SavingAFile, NeverWritesThroughAPlantedTemporaryName)
{
    // Any write that followed one of the planted links would change this file, so its content is
    // the witness.
    const std::string victim = folder / "victim";
    WriteBytes(victim, "precious");
    // The names older saves used, the process number among them, planted as links.
    const std::string planted[] = {path + ".tmp-" + std::to_string(::getpid()), path + ".tmp-1", path + ".tmp-XXXXXX"};
    for (const std::string& name : planted)
        fs::create_symlink(victim, name);

    ASSERT_TRUE(SaveStoredFile(path, "15780518", SaveKind::UserFile));
    EXPECT_EQ(ReadBytes(victim), "precious") << "the file a planted link points at is untouched";
    EXPECT_EQ(ReadBytes(path), "15780518");
    for (const std::string& name : planted)
        EXPECT_TRUE(fs::is_symlink(name)) << "a link is not ours to remove: " << name;
}

TEST_F(SavingAFile, RemovesWhatAKilledSaveLeftBehind)
{
    WriteBytes(path, "1");
    // Suffixes of digits and of mixed letters and digits, of different lengths, both count as
    // left-overs.
    const std::string leftOvers[] = {path + ".tmp-4242", path + ".tmp-Ab3dE6fGh1"};
    for (const std::string& name : leftOvers)
        WriteBytes(name, "half a colo");
    // This name has the same form as a left-over, so only the lock taken below can spare it.
    const std::string running = path + ".tmp-Running001";
    WriteBytes(running, "a save in progress");
    // A flock belongs to the open file description, so it also conflicts with a descriptor that
    // the save opens in this same process. The descriptor must stay open until the checks are
    // done, since closing it drops the lock.
    const int held = ::open(running.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    // Names that come close but must survive: another ending, an empty suffix, a suffix with a
    // dot, and a temporary name that belongs to a different file.
    const std::string unrelated[] = {path + ".bak", path + ".tmp-", path + ".tmp-a.b", folder / "registry.reg.tmp-abc"};
    for (const std::string& name : unrelated)
        WriteBytes(name, "keep");

    ASSERT_TRUE(SaveStoredFile(path, "2", SaveKind::UserFile));
    for (const std::string& name : leftOvers)
        EXPECT_FALSE(fs::exists(name)) << "left over by a killed save: " << name;
    EXPECT_TRUE(fs::exists(running)) << "the temporary file of a save still running (locked) stays";
    for (const std::string& name : unrelated)
        EXPECT_EQ(ReadBytes(name), "keep") << "not a left-over of this file: " << name;
    ::close(held);
}

// Neither a folder nor a FIFO may be replaced by a save, and the refusal itself must not block or
// leave a temporary file.
TEST_F(SavingAFile, RefusesWhatIsNoRegularFile)
{
    fs::create_directory(path);
    EXPECT_FALSE(SaveStoredFile(path, "1", SaveKind::UserFile)) << "a folder";
    EXPECT_TRUE(fs::is_directory(path));

    const std::string fifo = folder / "fifo.dat";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(WithoutHanging<bool>([&] { return SaveStoredFile(fifo, "1", SaveKind::UserFile); })) << "a FIFO";
    EXPECT_FALSE(WithoutHanging<bool>([&] { return FileCreate(fifo); })) << "a FIFO is not created over";
    EXPECT_EQ(Listing(folder.Path()), (std::vector<std::string>{"Color.dat", "fifo.dat"}));
}

// Each step makes the save fail at a different point up to the rename. Until the rename succeeds
// the old file is untouched, so the old bytes must still be there and the temporary file gone.
TEST_F(SavingAFile, AFaultMidwayKeepsTheOldBytes)
{
    WriteBytes(path, "15780518");
    for (const SaveFaultStep step : {SaveFaultStep::WriteTemporary, SaveFaultStep::SyncTemporary, SaveFaultStep::Rename}) {
        EXPECT_FALSE(SaveStoredFile(path, "-2147483633", SaveKind::UserFile, step));
        EXPECT_EQ(ReadBytes(path), "15780518");
        EXPECT_EQ(Listing(folder.Path()), std::vector<std::string>{"Color.dat"}) << "the temporary file is removed";
    }
}

// The permission cases, as a user whom file modes bind.
TEST_F(SavingAFile, AWriteProtectedFileIsRefusedAndKept)
{
    ASSERT_TRUE(GiveToUnprivilegedUser(folder.Path()));
    EXPECT_EQ(AsUnprivilegedUser([&]() -> std::string {
                  WriteBytes(path, "15780518");
                  ::chmod(path.c_str(), 0444);
                  // A rename needs only write permission on the folder, so it could replace a 0444
                  // file. The save has to respect the file's own mode instead.
                  if (SaveStoredFile(path, "255", SaveKind::UserFile))
                      return "a write-protected file was saved over";
                  if (ReadBytes(path) != "15780518" || ModeOf(path) != 0444u)
                      return "a write-protected file was changed";
                  if (Listing(folder.Path()) != std::vector<std::string>{"Color.dat"})
                      return "something was left beside it";
                  return std::string();
              }),
              "");
}

// In a folder of mode 0555 no temporary file can be made or renamed. A UserFile save then falls
// back to writing the existing file, while a Private save must fail rather than risk a
// half-written hive.
TEST_F(SavingAFile, AWritableFileInAReadOnlyFolderIsWrittenInPlace)
{
    ASSERT_TRUE(GiveToUnprivilegedUser(folder.Path()));
    EXPECT_EQ(AsUnprivilegedUser([&]() -> std::string {
                  // The old text is longer than the new one, so a write in place that didn't
                  // shorten the file would leave a tail after "255".
                  WriteBytes(path, "15780518 and a longer old text");
                  ::chmod(folder.Path().c_str(), 0555);
                  const bool saved = SaveStoredFile(path, "255", SaveKind::UserFile);
                  // Saving different bytes here lets the later comparison with "255" show that the
                  // refused save wrote nothing.
                  const bool privateSaved = SaveStoredFile(path, "1", SaveKind::Private);
                  ::chmod(folder.Path().c_str(), 0755);
                  if (!saved)
                      return "a writable file in a read-only folder was not saved";
                  if (ReadBytes(path) != "255")
                      return "the file holds '" + ReadBytes(path) + "'";
                  if (privateSaved)
                      return "the hive, which must be replaced whole, was written in place";
                  return std::string();
              }),
              "");
}

} // namespace
} // namespace os
