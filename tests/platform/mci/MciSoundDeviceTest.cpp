// Sound through MCI for real (under wine in CI, on an ALSA null output): a generated WAV, an MP3
// made at build time and a MIDI file play from a folder with Czech letters; a missing file, a
// folder and files that are no sound are refused with the same Czech texts as on Linux.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <windows.h>
#include <mmsystem.h>

#include "platform/mci/MciSoundDevice.h"
#include "platform/os/System.h"
#include "platform/os/TemporaryFolder.h"
#include "platform/os/Utf8Path.h"
#include "platform/sysutils/Exceptions.h"

namespace media {
namespace {

namespace fs = std::filesystem;

void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(os::PathFromUtf8(path), std::ios::binary);
    out << bytes;
}

void PutLittleEndian(std::string& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A mono 16-bit 22050 Hz WAV holding a 440 Hz tone.
std::string ToneWav(double seconds)
{
    constexpr std::uint32_t rate = 22050;
    const auto samples = static_cast<std::uint32_t>(seconds * rate);
    std::string data;
    for (std::uint32_t i = 0; i < samples; ++i) {
        const double value = 16000.0 * std::sin(2.0 * 3.141592653589793 * 440.0 * i / rate);
        PutLittleEndian(data, static_cast<std::uint32_t>(static_cast<std::int32_t>(value)), 2);
    }
    std::string wav = "RIFF";
    PutLittleEndian(wav, static_cast<std::uint32_t>(36 + data.size()), 4);
    wav += "WAVEfmt ";
    PutLittleEndian(wav, 16, 4);
    PutLittleEndian(wav, 1, 2);        // PCM
    PutLittleEndian(wav, 1, 2);        // mono
    PutLittleEndian(wav, rate, 4);
    PutLittleEndian(wav, rate * 2, 4); // bytes per second
    PutLittleEndian(wav, 2, 2);        // block
    PutLittleEndian(wav, 16, 2);       // bits
    wav += "data";
    PutLittleEndian(wav, static_cast<std::uint32_t>(data.size()), 4);
    return wav + data;
}

// A Standard MIDI File of one track with one half-second note.
std::string OneNoteMidi()
{
    const std::string track = std::string("\x00\x90\x3C\x64", 4) + std::string("\x83\x60\x80\x3C\x00", 5) +
                              std::string("\x00\xFF\x2F\x00", 4);
    std::string midi = std::string("MThd\x00\x00\x00\x06\x00\x00\x00\x01\x01\xE0", 14) + "MTrk";
    const auto size = static_cast<std::uint32_t>(track.size());
    midi += static_cast<char>(size >> 24);
    midi += static_cast<char>(size >> 16);
    midi += static_cast<char>(size >> 8);
    midi += static_cast<char>(size);
    return midi + track;
}

std::string BesideThisTest(const std::string& name)
{
    return os::Utf8FromPath(os::PathFromUtf8(os::SystemExecutablePath()).parent_path() / os::PathFromUtf8(name));
}

// The MCI devices open in this process, as MCI counts them.
int OpenMciDevices()
{
    wchar_t answer[32] = L"";
    if (::mciSendStringW(L"sysinfo all quantity open", answer, static_cast<UINT>(std::size(answer)), nullptr) != 0)
        return -1;
    return std::stoi(answer);
}

// Runs the thread's messages, as the program's loop does, until `done` or `bound`.
template <typename Done>
bool PumpUntil(Done done, std::chrono::seconds bound)
{
    const auto giveUp = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

class MciSound : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(os::PathFromUtf8(folder)); }

    // Plays the file to its end (or at most `bound`), and says whether it was playing at all.
    static bool PlaysThrough(SoundDevice& device, std::chrono::seconds bound)
    {
        device.Play();
        const bool started = device.IsPlaying();
        const auto giveUp = std::chrono::steady_clock::now() + bound;
        while (device.IsPlaying() && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return started && !device.IsPlaying();
    }

    static std::string OpenFailure(const std::string& path)
    {
        MciSoundDevice device;
        try {
            device.Open(path);
        } catch (const sysutils::EMCIDeviceError& failure) {
            return failure.what();
        }
        return "(opened)";
    }

    os::TemporaryFolder root{"tavenor-mci"};
    std::string folder = root / "Zvuky Jiří";
};

TEST_F(MciSound, AWavAndAnMp3PlayFromAFolderWithCzechLetters)
{
    const std::string wav = folder + "/budík.wav";
    WriteBytes(wav, ToneWav(0.4));
    const std::string mp3 = folder + "/upozornění.mp3";
    fs::copy_file(os::PathFromUtf8(BesideThisTest("tone.mp3")), os::PathFromUtf8(mp3));
    for (const std::string& path : {wav, mp3}) {
        SCOPED_TRACE(path);
        MciSoundDevice device;
        ASSERT_NO_THROW(device.Open(path));
        EXPECT_TRUE(PlaysThrough(device, std::chrono::seconds(10))) << "the sound plays and ends by itself";
        device.Close();
        EXPECT_FALSE(device.IsPlaying());
    }
}

TEST_F(MciSound, StopEndsTheSoundAndPlayStartsItAgain)
{
    const std::string wav = folder + "/dlouhý.wav";
    WriteBytes(wav, ToneWav(5.0));
    MciSoundDevice device;
    ASSERT_NO_THROW(device.Open(wav));
    device.Play();
    EXPECT_TRUE(device.IsPlaying());
    device.Stop();
    EXPECT_FALSE(device.IsPlaying());
    device.Play();
    EXPECT_TRUE(device.IsPlaying()) << "from the start again";
    device.Close();
    EXPECT_FALSE(device.IsPlaying());
}

TEST_F(MciSound, ASoundThatEndsClosesItsDeviceAndStaysOpenForItsPlayer)
{
    const std::string wav = folder + "/konec.wav";
    WriteBytes(wav, ToneWav(0.4));
    const std::string mp3 = folder + "/konec.mp3";
    fs::copy_file(os::PathFromUtf8(BesideThisTest("tone.mp3")), os::PathFromUtf8(mp3));
    for (const std::string& path : {wav, mp3}) {
        SCOPED_TRACE(path);
        MciSoundDevice device;
        ASSERT_NO_THROW(device.Open(path));
        device.Play();
        EXPECT_TRUE(device.HoldsOutput());
        EXPECT_EQ(OpenMciDevices(), 1) << "a playing sound holds one MCI device";
        EXPECT_TRUE(PumpUntil([&] { return !device.HoldsOutput(); }, std::chrono::seconds(10)))
            << "at its end the sound's device is closed, with nobody asking";
        EXPECT_EQ(OpenMciDevices(), 0) << "no MCI device is left open after the end";
        EXPECT_FALSE(device.IsPlaying());

        EXPECT_NO_THROW(device.Stop()) << "an ended sound is still open for its player";
        EXPECT_NO_THROW(device.Play()) << "Play after the end opens the file again";
        EXPECT_TRUE(device.IsPlaying()) << "and plays it from the beginning";
        EXPECT_EQ(OpenMciDevices(), 1);
        device.Stop();
        PumpUntil([] { return false; }, std::chrono::seconds(1)); // the stop's report, if any
        EXPECT_TRUE(device.HoldsOutput()) << "a stopped sound keeps its device until Close";
        device.Close();
        EXPECT_EQ(OpenMciDevices(), 0);
    }
}

TEST_F(MciSound, AMidiFileOpens)
{
    // wine plays MIDI only with a synthesizer on the ALSA sequencer, which the null output lacks:
    // the file must open as MIDI or be refused for the output, never as a file that is no sound.
    const std::string mid = folder + "/melodie.mid";
    WriteBytes(mid, OneNoteMidi());
    const std::string failure = OpenFailure(mid);
    if (failure != "(opened)") {
        EXPECT_NE(failure.find("zvukový výstup nelze otevřít"), std::string::npos) << failure;
    }
}

TEST_F(MciSound, FilesThatCannotBePlayedAreRefusedWithTheLinuxTexts)
{
    WriteBytes(folder + "/text.wav", "tohle není zvuk, jen text, a to dost dlouhý, aby šlo o soubor\n");
    WriteBytes(folder + "/prázdný.mp3", "");
    fs::create_directories(os::PathFromUtf8(folder + "/složka.wav"));
    const std::string missing = folder + "/chybí.wav";
    EXPECT_EQ(OpenFailure(missing), "Soubor „" + missing + "“ nelze otevřít: soubor neexistuje.");
    EXPECT_EQ(OpenFailure(folder + "/složka.wav"),
              "Soubor „" + folder + "/složka.wav“ nelze otevřít: je to složka, ne soubor.");
    EXPECT_EQ(OpenFailure(folder + "/prázdný.mp3"), "Soubor „" + folder + "/prázdný.mp3“ nelze přehrát: soubor je prázdný.");
    EXPECT_EQ(OpenFailure(""), "Soubor „“ nelze otevřít: není zadán název souboru.");
    const std::string text = OpenFailure(folder + "/text.wav");
    EXPECT_EQ(text.rfind("Soubor „" + folder + "/text.wav“ nelze přehrát: soubor je poškozený nebo to není zvukový soubor (MCI: ", 0), 0u)
        << text;
}

TEST_F(MciSound, ADeviceThatIsDestroyedEndsItsSound)
{
    const std::string wav = folder + "/dlouhý.wav";
    WriteBytes(wav, ToneWav(5.0));
    {
        MciSoundDevice device;
        ASSERT_NO_THROW(device.Open(wav));
        device.Play();
    }
    MciSoundDevice next;
    ASSERT_NO_THROW(next.Open(wav)) << "the file is free again";
}

TEST_F(MciSound, ADeviceThatFailsOnlyAtPlayRaisesNothing)
{
    const std::string wav = folder + "/tón.wav";
    WriteBytes(wav, ToneWav(0.5));
    MciSoundDevice device;
    ASSERT_NO_THROW(device.Open(wav));
    // The device goes away behind the player's back: "play" now fails in MCI itself.
    mciSendStringW(L"close all", nullptr, 0, nullptr);
    EXPECT_NO_THROW(device.Play()) << "a device error after a successful open is not raised";
    EXPECT_FALSE(device.IsPlaying());
}

} // namespace
} // namespace media
