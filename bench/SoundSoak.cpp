// Plays one short sound over and over through the program's GStreamer device, as alarms do (Open,
// Play, the sound's end with nobody asking, the next Open), and prints the process's open files,
// memory and threads before, during and after. Each sound must leave nothing behind: the open
// files at the end are the ones after the first sound, and the memory stays where it was.
//
//     bench_sound_soak [SOUNDS [SECONDS]]
//
// SOUNDS (500) are played after a first one, which loads GStreamer's plugins for good; SECONDS
// (20) later the figures are printed once more, by when GLib has ended the threads its pool kept
// idle. The sink is the desktop's, or the one TAVENOR_AUDIO_SINK describes.

#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "platform/gstreamer/GstSoundDevice.h"

namespace {

// A twentieth of a second of a 440 Hz tone, mono, 16 bits at 22 050 Hz.
void WriteBeep(const std::string& path)
{
    constexpr std::uint32_t rate = 22050;
    constexpr std::uint32_t samples = rate / 20;
    constexpr std::uint32_t dataBytes = samples * 2;
    std::ofstream out(path, std::ios::binary);
    const auto put32 = [&out](std::uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8)
            out.put(static_cast<char>((value >> shift) & 0xFF));
    };
    const auto put16 = [&out](std::uint16_t value) {
        out.put(static_cast<char>(value & 0xFF));
        out.put(static_cast<char>(value >> 8));
    };
    out.write("RIFF", 4);
    put32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    put32(16);
    put16(1); // PCM
    put16(1); // mono
    put32(rate);
    put32(rate * 2);
    put16(2);
    put16(16);
    out.write("data", 4);
    put32(dataBytes);
    for (std::uint32_t i = 0; i < samples; ++i) {
        // A square wave is enough for a sound to play; its level is a quarter of the full scale.
        put16(static_cast<std::uint16_t>((i * 440 * 2 / rate) % 2 == 0 ? 8192 : -8192));
    }
}

int OpenFiles()
{
    DIR* dir = opendir("/proc/self/fd");
    if (!dir)
        return -1;
    int count = 0;
    while (const dirent* entry = readdir(dir))
        if (entry->d_name[0] != '.')
            ++count;
    closedir(dir);
    return count - 1; // the folder's own, while it is read
}

long ResidentKb()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

// The names of the threads besides the main one; GStreamer names a thread after the element
// whose stream it carries, and a thread that GLib's pool keeps idle keeps its last name.
std::string ThreadNames()
{
    std::string names;
    DIR* dir = opendir("/proc/self/task");
    if (!dir)
        return names;
    const std::string main = std::to_string(getpid());
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.' || main == entry->d_name)
            continue;
        std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
        std::string name;
        std::getline(comm, name);
        names += (names.empty() ? "" : ", ") + name;
    }
    closedir(dir);
    return names.empty() ? "none" : names;
}

void Print(const std::string& when)
{
    std::printf("%-24s open files %4d   RSS %7ld kB   other threads: %s\n", when.c_str(), OpenFiles(), ResidentKb(),
                ThreadNames().c_str());
    std::fflush(stdout);
}

void PlayToItsEnd(media::GstSoundDevice& device, const std::string& file)
{
    device.Open(file);
    device.Play();
    while (device.HoldsOutput())
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

} // namespace

int main(int argc, char** argv)
{
    const int sounds = argc > 1 ? std::atoi(argv[1]) : 500;
    const int idleSeconds = argc > 2 ? std::atoi(argv[2]) : 20;
    char pattern[] = "/tmp/tavenor-sound-soak-XXXXXX";
    if (!mkdtemp(pattern))
        return 1;
    const std::string file = std::string(pattern) + "/beep.wav";
    WriteBeep(file);
    const char* sink = std::getenv("TAVENOR_AUDIO_SINK");
    std::printf("%d sounds on %s\n", sounds, sink && *sink ? sink : "the desktop's sink");
    try {
        media::GstSoundDevice device("cz.orvelin.Tavenor");
        PlayToItsEnd(device, file);
        device.Close();
        Print("after the first sound");
        const auto started = std::chrono::steady_clock::now();
        for (int i = 1; i <= sounds; ++i) {
            PlayToItsEnd(device, file);
            if (i % 100 == 0 || i == sounds)
                Print("after " + std::to_string(i) + " more");
        }
        device.Close();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        Print("closed");
        std::printf("%.1f ms a sound\n", sounds > 0 ? 1000.0 * seconds / sounds : 0.0);
        std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
        Print(std::to_string(idleSeconds) + " s later");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_sound_soak: %s\n", error.what());
        std::remove(file.c_str());
        rmdir(pattern);
        return 1;
    }
    std::remove(file.c_str());
    rmdir(pattern);
    return 0;
}
