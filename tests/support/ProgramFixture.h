#pragma once

// The whole program on the headless backend, for scenario tests: virtual time, a scripted user,
// fake sound, a fake power manager, and its own folders in a temporary directory (the program's
// folder with names.dat and bmp/, and the config folder with the hive). Start() runs start-up as
// the real program does and shows the main window; Restart() ends the run and starts a new one on
// the same folders, as a user closing and starting the program again.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "platform/headless/HeadlessPlatform.h"
#include "platform/os/TemporaryProgramFolders.h"
#include "ui/Oaplikaci.h"
#include "ui/Tavenor.h"
#include "ui/Upozorneni.h"
#include "ui/Zprava.h"

namespace tavenor::testing {

// Scenario tests give virtual time as 9s, 8600ms, 48h.
using namespace std::chrono_literals;

class ProgramFixture : public ::testing::Test {
protected:
    ProgramFixture();
    ~ProgramFixture() override;

    void SetUp() override;
    void TearDown() override;

    // Start-up and the first show of the main window.
    void Start();
    // Ends the run without any close handler (as after Terminate) and starts again.
    void Restart();
    // Ends the run now; the program's objects are destroyed.
    void Stop();
    bool Running() const;

    // Virtual time.
    void Advance(std::chrono::milliseconds by) { platform.loop.AdvanceBy(by); }
    void SetClock(sysutils::TDateTime now) { platform.loop.SetWallClock(now); }
    sysutils::TDateTime Now() { return platform.loop.LocalNow(); }

    // Boxes the user will see, in order, and the answer given.
    void ExpectBox(const std::string& caption, const std::string& text, unsigned flags, int answer = 1,
                   std::chrono::milliseconds hold = {});
    void ExpectError(const std::string& text) { ExpectBox("Tavenor", text, 0x10); }

    // Writes a file in the program's folder or the config folder.
    std::string ProgramFolderFile(const std::string& name) const { return programFolder + "/" + name; }
    // Color.dat as an earlier close left it (sky blue), for a test whose runs end without the
    // close: the empty file a first run creates would be reported at the next start.
    void KeepSavedColour() { WriteFile(ProgramFolderFile("Color.dat"), "15780518"); }
    std::string ConfigFolderFile(const std::string& name) const { return configFolder + "/" + name; }
    static void WriteFile(const std::string& path, const std::string& content);
    static std::string ReadFile(const std::string& path);

    // A small valid sound file of the kind the fake player accepts.
    std::string MakeSoundFile(const std::string& name);

    TForm1& Main() { return *Form1; }

    headless::HeadlessPlatform platform;
    std::string root;
    std::string programFolder;
    std::string configFolder;
    std::string userName = "alice";
    // Set before Start(): whether the program's folder gets names.dat and bmp/.
    bool withNamesDat = true;
    bool withGlyphs = true;

private:
    void PrepareFolders();

    std::optional<os::TemporaryProgramFolders> folders_;
};

} // namespace tavenor::testing
