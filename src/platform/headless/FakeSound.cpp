#include "platform/headless/FakeSound.h"

#include "platform/os/Files.h"
#include "platform/sysutils/Exceptions.h"

namespace headless {

class FakeSoundDevice : public media::SoundDevice {
public:
    FakeSoundDevice(FakeSoundSystem& system, std::shared_ptr<FakeSoundSystem::State> state, int number)
        : system_(system), state_(std::move(state)), number_(number) {}
    ~FakeSoundDevice() override
    {
        if (state_->open)
            Log("destroy");
        state_->open = state_->playing = false;
    }

    void Open(const std::string& path) override
    {
        Close();
        Log("open " + path);
        // Read as the system layer reads any file, so that a path outside ASCII opens on Windows.
        const os::StoredFile file = os::ReadStoredFile(path, 4);
        if (file.status != os::ReadStatus::Read)
            throw sysutils::EMCIDeviceError("Soubor „" + path + "“ nelze otevřít: soubor neexistuje nebo jej nelze číst");
        const std::string& magic = file.bytes;
        const bool sound = magic == "RIFF" || magic.rfind("ID3", 0) == 0 || magic == "MThd" ||
                           (magic.size() >= 2 && static_cast<unsigned char>(magic[0]) == 0xFF &&
                            (static_cast<unsigned char>(magic[1]) & 0xE0) == 0xE0);
        if (!sound)
            throw sysutils::EMCIDeviceError("Soubor „" + path + "“ nelze přehrát: není to zvukový soubor");
        state_->path = path;
        state_->open = true;
    }
    void Play() override
    {
        Log("play");
        state_->playing = state_->open;
    }
    void Stop() override
    {
        Log("stop");
        state_->playing = false;
    }
    void Close() override
    {
        if (!state_->open)
            return;
        Log("close");
        state_->open = state_->playing = false;
    }
    bool IsPlaying() const override { return state_->playing; }

private:
    void Log(const std::string& what) { system_.log_.push_back(std::to_string(number_) + " " + what); }

    FakeSoundSystem& system_;
    std::shared_ptr<FakeSoundSystem::State> state_;
    int number_;
};

std::unique_ptr<media::SoundDevice> FakeSoundSystem::CreateDevice()
{
    devices_.push_back(std::make_shared<State>());
    return std::make_unique<FakeSoundDevice>(*this, devices_.back(), static_cast<int>(devices_.size()));
}

std::vector<std::string> FakeSoundSystem::Playing() const
{
    std::vector<std::string> playing;
    for (const auto& device : devices_)
        if (device->playing)
            playing.push_back(device->path);
    return playing;
}

void FakeSoundSystem::FinishAll()
{
    for (const auto& device : devices_)
        device->playing = false;
}

} // namespace headless
