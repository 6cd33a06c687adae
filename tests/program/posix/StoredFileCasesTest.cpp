// What the whole program makes of stored files that are not what they should be: FIFOs, folders,
// huge files, links, a hive written by other tools, files this user may not read or write. For
// each: what the start reads and says, how long the start takes (printed; only a hang fails), and
// what the close leaves on disk.

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../SavedStateSupport.h"
#include "platform/vcl/MessageBox.h"
#include "support/AsUnprivilegedUser.h"
#include "support/TestFiles.h"

namespace tavenor::testing {
namespace {

namespace fs = std::filesystem;
using sysutils::OneHour;

// The whole part of a TDateTime counts days and the fraction is the part of the day gone by, so
// 10.0 / 24 is ten in the morning. The 10.0 must stay a double: 10 / 24 would be an integer
// division and give midnight.
constexpr sysutils::TDateTime TuesdayTen = 46378.0 + 10.0 / 24; // 22.12.2026 10:00:00
// 11:00, an hour after the clock that SetUp sets, so the saved alarm is still ahead when the
// program starts and can be restored.
constexpr sysutils::TDateTime SavedAt = TuesdayTen + OneHour;
// 100 shifted left by 20 bits is 104,857,600 bytes.
constexpr std::size_t kHundredMegabytes = 100u << 20;

// Names in a folder that begin with prefix.
std::vector<std::string> NamesStartingWith(const std::string& folder, const std::string& prefix)
{
    // directory_iterator gives no particular order, so callers compare the count, or first assert
    // that there is one name before they index the result. Subfolders are listed by name but not
    // entered.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // With a start position of 0, rfind can match at the very beginning and nowhere else, so a
        // name that merely contains the prefix further on is left out.
        if (name.rfind(prefix, 0) == 0)
            names.push_back(name);
    }
    return names;
}

// The tests share one course: put something odd at HivePath() or ColourFile(), announce the error
// boxes the start will show, call TimedStart, check what was restored, announce the boxes of the
// close, close, and look at the disk. The files must be in place before the start, and each box
// must be announced before the step that brings it up.
class StoredFileCases : public SavedStateTest {
protected:
    void SetUp() override
    {
        SavedStateTest::SetUp();
        SetClock(TuesdayTen);
        // The folder has to exist before a test puts a FIFO, link or folder at the hive's place,
        // since mkfifo and create_symlink make no parent folders. An existing folder is no error
        // here.
        fs::create_directories(configFolder);
    }

    std::string ColourFile() const { return ProgramFolderFile("Color.dat"); }

    // The saved alarm's hive as the program itself writes it.
    std::string SavedHiveText()
    {
        // This leaves a real hive at HivePath() as a side effect. A test that wants something else
        // under that name must overwrite or remove it afterwards.
        SaveAlarm(SavedAt, "Porada");
        return ReadFile(HivePath());
    }

    // Starts the program, prints how long the start took, and fails only when it took so long
    // that it must have hung.
    void TimedStart(const char* what)
    {
        // steady_clock runs on evenly whatever happens to the time of day, so the measured span
        // can't jump or turn negative.
        const auto began = std::chrono::steady_clock::now();
        Start();
        const auto took = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        std::printf("[ start    ] %-52s %.3f s\n", what, took);
        // This line is reached once Start() has returned. It catches a start that was stuck for a
        // minute or more; one that blocks for good shows as a test run that does not end.
        EXPECT_LT(took, 60.0) << "the start hung";
    }

    // The message is compared just for a restored alarm and must match the text SavedHiveText()
    // stores. Without a restore, Armed being false is the whole check.
    void ExpectRestored(bool restored)
    {
        EXPECT_EQ(Main().Record().Armed, restored) << (restored ? "the saved alarm is restored" : "nothing is restored");
        if (restored) {
            EXPECT_EQ(Main().Record().AlarmMessage, "Porada");
        }
    }

    // The close stores, and the program ends.
    void CloseAndExpectEnd()
    {
        Main().UserCloseBox();
        EXPECT_FALSE(Running()) << "the close completes";
    }
};

TEST_F(StoredFileCases, AFifoInPlaceOfEitherFileNeverHangsTheStart)
{
    // Nobody opens the other end of these FIFOs, so a plain blocking open for reading would wait
    // for a writer that doesn't come.
    ASSERT_EQ(::mkfifo(HivePath().c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(ColourFile().c_str(), 0600), 0);
    // One report is announced, for Color.dat. The hive's FIFO is dealt with without an error box.
    ExpectError("Cannot open file " + ColourFile() + ".");
    TimedStart("registry.reg and Color.dat are FIFOs");
    ExpectRestored(false);
    const auto asides = NamesStartingWith(configFolder, "registry.reg.damaged-");
    // An ASSERT, because the next check indexes the first name and an empty list has none.
    ASSERT_EQ(asides.size(), 1u) << "the FIFO in the hive's place is set aside like a damaged hive";
    // It is still a FIFO under its new name, so the object itself was moved and not its content
    // copied.
    EXPECT_TRUE(fs::is_fifo(ConfigFolderFile(asides[0])));
    EXPECT_TRUE(fs::is_regular_file(HivePath())) << "and a fresh hive begun";
    EXPECT_TRUE(fs::is_fifo(ColourFile())) << "Color.dat's FIFO stays, reported";
}

TEST_F(StoredFileCases, AFolderInPlaceOfEitherFile)
{
    fs::create_directory(HivePath());
    fs::create_directory(ColourFile());
    TimedStart("registry.reg and Color.dat are folders");
    ExpectRestored(false);
    EXPECT_EQ(Main().Colour(), vcl::clSkyBlue) << "a folder is no Color.dat: creating it fails unreported";
    EXPECT_EQ(NamesStartingWith(configFolder, "registry.reg.damaged-").size(), 1u) << "the folder is set aside";
    // The same obstacle that passed in silence at the start is reported at the close, so the box
    // is announced here and not before TimedStart.
    ExpectError("Cannot create file " + ColourFile() + ".");
    Main().UserCloseBox();
    EXPECT_TRUE(Running()) << "the colour cannot be stored: the window stays";
    // The close stores the alarm first and the colour second, so the failing colour comes too late
    // to stop the hive. The value is false because nothing was restored and no alarm was armed.
    EXPECT_FALSE(Hive().ReadBool("Alarm")) << "the alarm was stored before";
}

TEST_F(StoredFileCases, HundredMegabyteFilesAreNoBurden)
{
    // A valid hive that another program filled: a 100 MB text under a key of its own.
    const std::string hive = SavedHiveText() + "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other]\n\"Blob\"=\"" +
                             std::string(kHundredMegabytes, 'x') + "\"\n";
    WriteFile(HivePath(), hive);
    // Digits throughout, so the text looks like a number from its first character to its last, yet
    // no integer type holds it: the conversion has to fail, and without taking in the whole file.
    WriteFile(ColourFile(), std::string(kHundredMegabytes, '7'));
    // The report quotes the first 40 sevens and then an ellipsis, so the box stays readable
    // however long the file is.
    ExpectError("'" + std::string(40, '7') + "…' is not a valid integer value.");
    TimedStart("100 MB registry.reg and 100 MB Color.dat");
    ExpectRestored(true);
    // Color.dat's text passes through this memo at the start, so the memo's length shows how much
    // of the file was taken in.
    EXPECT_LE(Form3->Memo1.Text().size(), 64u) << "no more of Color.dat is read than a number could need";

    CloseAndExpectEnd();
    // 15780518 is clSkyBlue as a decimal number, the colour the program falls back to. The eight
    // digits replace the whole 100 MB.
    EXPECT_EQ(ReadFile(ColourFile()), "15780518");
    os::TRegistry other(HivePath());
    // The false forbids creating the key, so a key lost in the close fails here instead of coming
    // back empty.
    ASSERT_TRUE(other.OpenKey("\\SOFTWARE\\Other", false));
    EXPECT_EQ(other.ReadString("Blob").size(), kHundredMegabytes) << "the other program's value is kept";
}

TEST_F(StoredFileCases, LinkedFilesAreReadAndWrittenThroughToTheirTargets)
{
    const std::string dotfiles = root + "/dotfiles";
    fs::create_directory(dotfiles);
    WriteFile(dotfiles + "/registry.reg", SavedHiveText());
    // SavedHiveText() has just written a plain hive under this name, and create_symlink fails on a
    // name that is taken.
    fs::remove(HivePath());
    fs::create_symlink(dotfiles + "/registry.reg", HivePath());
    WriteFile(dotfiles + "/Color.dat", "12639424");
    fs::create_symlink(dotfiles + "/Color.dat", ColourFile());

    TimedStart("registry.reg and Color.dat link to files elsewhere");
    ExpectRestored(true);
    EXPECT_EQ(Main().Colour(), vcl::clMoneyGreen);
    // The pick changes the colour, so the file must change as well. Without it the target would
    // hold 12639424 whether or not the close wrote anything.
    Main().ComboBox4.UserPick(0);
    CloseAndExpectEnd();
    // A save that renamed a temporary file onto the link's own name would turn the link into a
    // plain file and leave the target as it was.
    EXPECT_TRUE(fs::is_symlink(HivePath()) && fs::is_symlink(ColourFile())) << "both links stay links";
    // The stored number is signed: 0x8000000F, the system colour of button faces, read as a 32-bit
    // integer is -2147483633.
    EXPECT_EQ(ReadFile(dotfiles + "/Color.dat"), "-2147483633") << "the colour reached the target";
    EXPECT_NE(ReadFile(dotfiles + "/registry.reg").find("\"Zprava\"=\"Porada\""), std::string::npos);
    // The search is in the targets' folder, beside the files that were really written.
    EXPECT_EQ(NamesStartingWith(dotfiles, "registry.reg.tmp-").size() + NamesStartingWith(dotfiles, "Color.dat.tmp-").size(),
              0u);
}

TEST_F(StoredFileCases, LinksThatPointNowhereCreateNothingAtTheirTargets)
{
    const std::string elsewhere = root + "/elsewhere";
    fs::create_directory(elsewhere);
    fs::create_symlink(elsewhere + "/registry.reg", HivePath());
    fs::create_symlink(elsewhere + "/Color.dat", ColourFile());

    TimedStart("registry.reg and Color.dat are dangling links");
    ExpectRestored(false);
    EXPECT_EQ(Main().Colour(), vcl::clSkyBlue);
    CloseAndExpectEnd();
    // Opening a dangling link for writing with permission to create would make the file at the far
    // end. The empty folder shows that this did not happen.
    EXPECT_TRUE(fs::is_empty(elsewhere)) << "nothing appeared where the links pointed";
    // symlink_status looks at the entry itself and does not follow a link, so a link that leads to
    // a regular file would fail this check.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(HivePath()))) << "the hive replaced its link";
    EXPECT_EQ(ReadFile(ColourFile()), "15780518");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(ColourFile())));
}

TEST_F(StoredFileCases, PlantedTemporaryNamesAreNeverWrittenThrough)
{
    WriteFile(HivePath(), SavedHiveText());
    const std::string victim = root + "/victim";
    WriteFile(victim, "precious");
    // The names a save of this process would once have used, planted as links to another file.
    const std::string pid = std::to_string(::getpid());
    // The program runs inside the test's own process, so getpid() gives the very number its saves
    // would see. The XXXXXX name is an mkstemp template taken literally.
    const std::vector<std::string> planted = {ColourFile() + ".tmp-" + pid, HivePath() + ".tmp-" + pid,
                                              HivePath() + ".tmp-XXXXXX"};
    for (const std::string& name : planted)
        fs::create_symlink(victim, name);
    // And what a save killed midway left behind.
    WriteFile(ColourFile() + ".tmp-4242", "1578");

    TimedStart("links planted under temporary names");
    ExpectRestored(true);
    CloseAndExpectEnd();
    EXPECT_EQ(ReadFile(victim), "precious") << "the planted links' target is untouched";
    EXPECT_EQ(ReadFile(ColourFile()), "15780518");
    // The left-over and the planted links share the .tmp- part of their names. What decides is the
    // kind of entry: the plain file goes, the links stay.
    EXPECT_FALSE(fs::exists(ColourFile() + ".tmp-4242")) << "a killed save's left-over is removed";
    for (const std::string& name : planted)
        EXPECT_TRUE(fs::is_symlink(name)) << "a link is left alone: " << name;
}

TEST_F(StoredFileCases, AHiveFromOtherToolsIsReadAsTheSameText)
{
    const std::string text = SavedHiveText();
    // FF FE is the byte-order mark of little-endian UTF-16, so the low byte of each unit comes
    // first: 'P' becomes 50 00.
    std::string utf16 = "\xFF\xFE";
    for (const char c : text) {
        ASSERT_LT(static_cast<unsigned char>(c), 0x80u) << "this hive text is ASCII, one UTF-16 unit a byte";
        utf16 += c;
        // Appended as a single char, since an empty C string would add nothing and the zero byte
        // has to be in the text.
        utf16 += '\0';
    }
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"a hive without its last line end", text.substr(0, text.size() - 1)},
        {"a hive in UTF-16 with its byte-order mark", utf16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(HivePath(), c.bytes);
        TimedStart(c.what);
        ExpectRestored(true);
        EXPECT_TRUE(NamesStartingWith(configFolder, "registry.reg.damaged-").empty()) << "nothing is set aside";
        CloseAndExpectEnd();
        // Equal byte for byte, so the missing line end is back and the UTF-16 form is gone. That
        // needs the alarm to be still armed and unchanged at the close.
        EXPECT_EQ(ReadFile(HivePath()), text) << "the close writes the same hive back in the program's own form";
        // Ends this run, so that the next case starts the program anew on its own file.
        Stop();
    }
}

// The permission cases run the program as a user whom file modes bind.
class StoredFileCasesUnprivileged : public StoredFileCases {
protected:
    void SetUp() override
    {
        // The base set-up comes first, then the program's files, and both before a test calls
        // AsUnprivilegedUser, so the hand-over finds them in place.
        StoredFileCases::SetUp();
        // The program's own files are put in place now, as root can read them from the sources.
        fs::copy_file(NamesDatSource(), ProgramFolderFile("names.dat"));
        fs::create_directories(programFolder + "/bmp");
        WriteFile(ProgramFolderFile("bmp/obnovit.bmp"), SmallBitmap());
        WriteFile(ProgramFolderFile("bmp/minimalizovat.bmp"), SmallBitmap());
        withGlyphs = false;
    }

    // Runs the steps as that user, on files that are all that user's; their failures show in the
    // output and fail the test here.
    void AsUnprivilegedUser(const std::function<void()>& steps)
    {
        for (const auto& entry : fs::recursive_directory_iterator(root))
            ASSERT_TRUE(os::testing::GiveToUnprivilegedUser(entry.path().string()));
        // The recursive iterator yields what is inside root but not root itself. Its owner matters
        // too, because creating and renaming entries needs write permission on the folder.
        ASSERT_TRUE(os::testing::GiveToUnprivilegedUser(root));
        // A failed ASSERT inside the steps leaves just that lambda. The returned text carries the
        // failure back out, and the empty string means that the steps passed.
        EXPECT_EQ(os::testing::AsUnprivilegedUser([&]() -> std::string {
                      steps();
                      return ::testing::Test::HasFailure() ? "the steps above failed as the unprivileged user" : "";
                  }),
                  "");
    }
};

TEST_F(StoredFileCasesUnprivileged, AnUnreadableHiveStaysWhereItIsAndOpensNoKey)
{
    const std::string text = SavedHiveText();
    AsUnprivilegedUser([&] {
        // 0200 lets the owner write but not read, so the hive can't be loaded although it could be
        // overwritten. Root would read it all the same, hence the other user.
        ASSERT_EQ(::chmod(HivePath().c_str(), 0200), 0);
        TimedStart("an unreadable registry.reg (unprivileged user)");
        ExpectRestored(false);
        // Announced after the start and before the close, since the box comes up on the way out.
        // The close completes in spite of it.
        ExpectBox("Tavenor", "BLA", vcl::MB_OK);
        CloseAndExpectEnd();
        EXPECT_TRUE(NamesStartingWith(configFolder, "registry.reg.damaged-").empty()) << "nothing is set aside";
        // The comparison below needs read permission again.
        ASSERT_EQ(::chmod(HivePath().c_str(), 0600), 0);
        EXPECT_EQ(ReadFile(HivePath()), text) << "the hive is left as it was";
    });
}

TEST_F(StoredFileCasesUnprivileged, AWriteProtectedColourFileStopsTheCloseAndIsKept)
{
    WriteFile(ColourFile(), "255");
    AsUnprivilegedUser([&] {
        // The file is read-only but its folder is not. Renaming a new file over it would therefore
        // succeed, and the checks below show that the program doesn't get round the mode that way.
        ASSERT_EQ(::chmod(ColourFile().c_str(), 0444), 0);
        TimedStart("a write-protected Color.dat (unprivileged user)");
        EXPECT_EQ(Main().Colour(), vcl::clRed);
        ExpectError("Cannot create file " + ColourFile() + ".");
        Main().UserCloseBox();
        EXPECT_TRUE(Running()) << "the window stays";
        EXPECT_EQ(ReadFile(ColourFile()), "255");
        struct stat info {};
        ASSERT_EQ(::stat(ColourFile().c_str(), &info), 0);
        // st_mode also holds the file type; the mask keeps the permission, set-id and sticky bits.
        EXPECT_EQ(info.st_mode & 07777, 0444u) << "its mode is kept";
    });
}

TEST_F(StoredFileCasesUnprivileged, AWritableColourFileInAReadOnlyFolderIsWrittenInPlace)
{
    WriteFile(ColourFile(), "255");
    AsUnprivilegedUser([&] {
        // Without write permission on the folder no temporary file can be made beside Color.dat,
        // so writing into the existing file is the one way left.
        ASSERT_EQ(::chmod(programFolder.c_str(), 0555), 0);
        TimedStart("Color.dat in a read-only folder (unprivileged user)");
        // The start read 255, so a different colour has to be picked for the write to show.
        Main().ComboBox4.UserPick(3);
        CloseAndExpectEnd();
        EXPECT_EQ(ReadFile(ColourFile()), "12639424");
        ::chmod(programFolder.c_str(), 0755);
    });
}

} // namespace
} // namespace tavenor::testing
