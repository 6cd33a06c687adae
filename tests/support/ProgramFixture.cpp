#include "support/ProgramFixture.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/os/UserName.h"
#include "platform/os/Utf8Path.h"
#include "platform/vcl/Application.h"
#include "support/TestFiles.h"
#include "ui/Startup.h"

namespace tavenor::testing {

ProgramFixture::ProgramFixture()
{
    headless::SetFailureHandler([](const std::string& message) { ADD_FAILURE() << message; });
}

ProgramFixture::~ProgramFixture()
{
    headless::SetFailureHandler(nullptr);
}

void ProgramFixture::SetUp()
{
    folders_.emplace("tavenor-test", userName);
    root = folders_->Root();
    programFolder = folders_->ProgramFolder();
    configFolder = folders_->ConfigFolder();
}

void ProgramFixture::TearDown()
{
    Stop();
    EXPECT_TRUE(platform.user.AllBoxesShown()) << platform.user.PendingBoxes() << " expected box(es) never shown";
    folders_.reset();
}

void ProgramFixture::PrepareFolders()
{
    if (withNamesDat && !std::filesystem::exists(os::PathFromUtf8(ProgramFolderFile("names.dat"))))
        folders_->CopyIntoProgramFolder(NamesDatSource(), "names.dat");
    if (withGlyphs) {
        std::filesystem::create_directories(os::PathFromUtf8(programFolder + "/bmp"));
        WriteFile(ProgramFolderFile("bmp/obnovit.bmp"), SmallBitmap());
        WriteFile(ProgramFolderFile("bmp/minimalizovat.bmp"), SmallBitmap());
    }
}

void ProgramFixture::Start()
{
    PrepareFolders();
    os::SetUserNameForTesting(userName);
    CreateProgram();
    vcl::Application->BeginRun();
}

void ProgramFixture::Stop()
{
    if (vcl::Application)
        DestroyProgram();
}

void ProgramFixture::Restart()
{
    Stop();
    Start();
}

bool ProgramFixture::Running() const
{
    return vcl::Application && !vcl::Application->Terminated();
}

void ProgramFixture::ExpectBox(const std::string& caption, const std::string& text, unsigned flags, int answer,
                               std::chrono::milliseconds hold)
{
    headless::ExpectedBox box;
    box.caption = caption;
    box.text = text;
    box.flags = flags;
    box.answer = answer;
    box.hold = hold;
    platform.user.ExpectBox(std::move(box));
}

void ProgramFixture::WriteFile(const std::string& path, const std::string& content)
{
    std::ofstream out(os::PathFromUtf8(path), std::ios::binary | std::ios::trunc);
    out << content;
}

std::string ProgramFixture::ReadFile(const std::string& path)
{
    std::ifstream in(os::PathFromUtf8(path), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string ProgramFixture::MakeSoundFile(const std::string& name)
{
    const std::string path = root + "/" + name;
    WriteFile(path, SmallWave());
    return path;
}

} // namespace tavenor::testing
