// The autostart entry for real, in a temporary config folder: what it says, that the program's
// own entry is written once and taken back, and that a user's own entry is never touched.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/posix/XdgLoginStart.h"
#include "../TempFolder.h"

namespace os::testing {
namespace {

class XdgLoginStartTest : public ::testing::Test {
protected:
    std::string Autostart() const { return folder_.Path() + "/config/autostart"; }
    std::string Entry() const { return Autostart() + "/cz.orvelin.Tavenor.desktop"; }

    TempFolder folder_{"tavenor-autostart"};
};

TEST_F(XdgLoginStartTest, TheEntryStartsTheExecutableAndIsMarkedAsTheProgramsOwn)
{
    XdgLoginStart start("/opt/Tavenor/bin/tavenor", Autostart());
    EXPECT_EQ(start.EntryPath(), Entry());
    start.Enable();
    const std::string written = ReadBytes(Entry());
    std::printf("the autostart entry as written, %s:\n%s", Entry().c_str(), written.c_str());
    EXPECT_EQ(written, "[Desktop Entry]\n"
                       "Type=Application\n"
                       "Name=Tavenor\n"
                       "Comment=Spustí Tavenor po přihlášení, protože čeká uložený alarm. Tavenor tento soubor "
                       "smaže, až žádný alarm čekat nebude.\n"
                       "Exec=\"/opt/Tavenor/bin/tavenor\" --v-liste\n"
                       "TryExec=/opt/Tavenor/bin/tavenor\n"
                       "Icon=cz.orvelin.Tavenor\n"
                       "Terminal=false\n"
                       "StartupWMClass=tavenor\n"
                       "X-GNOME-Autostart-enabled=true\n"
                       "X-Tavenor-Saved-Alarm=true\n");

    // Enabling again leaves the file itself alone.
    struct stat before {};
    ASSERT_EQ(::stat(Entry().c_str(), &before), 0);
    start.Enable();
    struct stat after {};
    ASSERT_EQ(::stat(Entry().c_str(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino) << "nothing rewritten when the entry already says the same";

    start.Disable();
    EXPECT_FALSE(std::filesystem::exists(Entry()));
    start.Disable(); // nothing there: nothing happens
}

TEST_F(XdgLoginStartTest, AnExecutablePathIsQuotedAndEscapedAsTheEntryRulesSay)
{
    const struct {
        const char* name;
        const char* executable;
        const char* exec;
        const char* tryExec;
    } cases[] = {
        {"a blank and a Czech name", "/home/eva/Moje programy/tavenor",
         "Exec=\"/home/eva/Moje programy/tavenor\" --v-liste", "TryExec=/home/eva/Moje programy/tavenor"},
        {"quote, dollar, backquote and backslash", "/tmp/a\"b$c`d\\e/tavenor",
         "Exec=\"/tmp/a\\\\\"b\\\\$c\\\\`d\\\\\\\\e/tavenor\" --v-liste", "TryExec=/tmp/a\"b$c`d\\\\e/tavenor"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = XdgLoginStart(c.executable, Autostart()).EntryText();
        EXPECT_NE(text.find(std::string("\n") + c.exec + "\n"), std::string::npos) << text;
        EXPECT_NE(text.find(std::string("\n") + c.tryExec + "\n"), std::string::npos) << text;
    }
    EXPECT_EQ(XdgLoginStart("/opt/tavenor", Autostart()).Refusal(), "") << "nothing stands in the way";
}

TEST_F(XdgLoginStartTest, APathNoDesktopWouldReadBackGetsNoEntryAndSaysWhy)
{
    // GLib reads Exec's first argument back as a file name: a doubled "%" names no file, a raw
    // control character is a fault of the entry, and a key file is UTF-8.
    const struct {
        const char* name;
        std::string executable;
    } cases[] = {
        {"a percent sign", "/tmp/100%/tavenor"},
        {"a tab", "/tmp/tab\there/tavenor"},
        {"a line end", "/tmp/line\nend"},
        {"not UTF-8", "/tmp/\xC8" "esk\xE9/tavenor"},
        {"a relative path", "relative/tavenor"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        XdgLoginStart start(c.executable, Autostart());
        EXPECT_EQ(start.EntryText(), "");
        EXPECT_NE(start.Refusal().find("cestu k programu nelze zapsat"), std::string::npos) << start.Refusal();
        start.Enable();
        EXPECT_FALSE(std::filesystem::exists(Entry()));
    }
}

TEST_F(XdgLoginStartTest, TheUsersTurningTheEntryOffIsKept)
{
    const struct {
        const char* name;
        const char* line;
    } cases[] = {
        {"Xfce's settings", "Hidden=true"},
        {"GNOME's tools", "X-GNOME-Autostart-enabled=false"},
        {"blanks around the equals sign", "Hidden = true"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        XdgLoginStart start("/opt/Tavenor/bin/tavenor", Autostart());
        start.Enable();
        std::string text = ReadBytes(Entry());
        // The tool changes the program's own entry: the line goes in, the mark stays.
        const std::string enabled = "X-GNOME-Autostart-enabled=true\n";
        text.replace(text.find(enabled), enabled.size(), std::string(c.line) + "\n");
        WriteBytes(Entry(), text);

        EXPECT_EQ(start.Refusal(), "automatické spuštění Tavenoru po přihlášení je vypnuté (" + Entry() + ")");
        start.Disable();
        EXPECT_EQ(ReadBytes(Entry()), text) << "a cancel does not delete the user's choice";
        start.Enable();
        EXPECT_EQ(ReadBytes(Entry()), text) << "a new arming does not turn it on again";
        XdgLoginStart("/usr/bin/tavenor", Autostart()).Enable();
        EXPECT_EQ(ReadBytes(Entry()), text) << "nor does another copy of the program";
        std::filesystem::remove(Entry());
    }
}

TEST_F(XdgLoginStartTest, AUsersOwnEntryIsNeverChangedOrRemoved)
{
    std::filesystem::create_directories(Autostart());
    const std::string own = "[Desktop Entry]\nType=Application\nName=Tavenor\nExec=tavenor\nHidden=true\n";
    WriteBytes(Entry(), own);
    XdgLoginStart start("/opt/Tavenor/bin/tavenor", Autostart());
    start.Enable();
    EXPECT_EQ(ReadBytes(Entry()), own);
    start.Disable();
    EXPECT_EQ(ReadBytes(Entry()), own);

    // The program's own entry from an older place is brought up to date.
    std::filesystem::remove(Entry());
    XdgLoginStart("/usr/bin/tavenor", Autostart()).Enable();
    start.Enable();
    EXPECT_NE(ReadBytes(Entry()).find("Exec=\"/opt/Tavenor/bin/tavenor\" --v-liste\n"), std::string::npos);
}

TEST_F(XdgLoginStartTest, AnEntryThatIsALinkIsWrittenThroughAndAFolderInItsPlaceIsLeft)
{
    std::filesystem::create_directories(Autostart());
    const std::string target = folder_.Path() + "/dotfiles-tavenor.desktop";
    XdgLoginStart("/usr/bin/tavenor", folder_.Path() + "/elsewhere").Enable();
    std::filesystem::rename(folder_.Path() + "/elsewhere/cz.orvelin.Tavenor.desktop", target);
    std::filesystem::create_symlink(target, Entry());

    XdgLoginStart start("/opt/Tavenor/bin/tavenor", Autostart());
    start.Enable();
    EXPECT_TRUE(std::filesystem::is_symlink(Entry())) << "the link stays";
    EXPECT_NE(ReadBytes(target).find("Exec=\"/opt/Tavenor/bin/tavenor\" --v-liste\n"), std::string::npos)
        << "the file it points at gets the new entry";

    std::filesystem::remove(Entry());
    std::filesystem::create_directory(Entry());
    start.Enable();
    start.Disable();
    EXPECT_TRUE(std::filesystem::is_directory(Entry())) << "a folder of that name is not the program's to touch";
}

TEST_F(XdgLoginStartTest, WithoutAFolderGivenTheEntryGoesUnderXdgConfigHome)
{
    const char* previous = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = previous ? previous : "";
    setenv("XDG_CONFIG_HOME", (folder_.Path() + "/config").c_str(), 1);
    XdgLoginStart start("/opt/Tavenor/bin/tavenor");
    EXPECT_EQ(start.EntryPath(), Entry());
    start.Enable();
    EXPECT_TRUE(std::filesystem::exists(Entry())) << "the autostart folder is made when missing";
    if (previous)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

} // namespace
} // namespace os::testing
