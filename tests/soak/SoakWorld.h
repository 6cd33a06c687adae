#pragma once

// One soak run from scratch: the headless program in its own temporary folders, driven through
// a list of steps, with a model of what must hold after every step and every tick. Run() returns
// the first broken rule, or nothing when the whole list ran clean. The run is a pure function of
// the steps: boxes and the warning dialog are answered from each step's own seed.

#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/headless/HeadlessPlatform.h"
#include "platform/os/TemporaryProgramFolders.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/Graphics.h"
#include "soak/SoakSteps.h"

namespace tavenor {
class TForm1;
}

namespace tavenor::soak {

class SoakWorld {
public:
    SoakWorld();
    ~SoakWorld();
    SoakWorld(const SoakWorld&) = delete;
    SoakWorld& operator=(const SoakWorld&) = delete;

    std::optional<std::string> Run(const std::vector<Step>& steps);

    // Virtual time simulated in this run, in days.
    double SimulatedDays() const;
    // What the run went through, for the log: armings, firings, warnings, starts.
    std::string Summary() const;

private:
    // One arming of an alarm, as the model follows it across runs of the program.
    struct Arming {
        int kind = 0;
        bool clock = false;
        sysutils::TDateTime alarmAt = 0;
        int firings = 0;
        int warnings = 0;
        bool cancelled = false;
    };
    // What the last completed close left in the hive.
    struct Stored {
        bool alarm = false;
        int arming = -1;
        sysutils::TDateTime kdy = 0;
        std::string message;
    };
    enum class ColourFile { Missing, Empty, Value };
    enum class CloseKind { Stores, StoresNothing };

    // Program lifecycle.
    void Start();
    void Stop();
    bool Running() const;
    void AfterTermination(CloseKind close);
    TForm1& Main();

    // What the user's side does (SoakActions.cpp).
    void RunStep(const Step& step);
    void Arm(int mode);
    void Fiddle();
    void TypeInto(vcl::TEdit& edit, const std::string& text);
    void ShowMainWindow();
    void AdvanceTime();

    // The model, fed by what the program did (sound opens, power requests) and by the answers.
    int Answer(const headless::ShownBox& box);
    void HoldMaybe();
    void AnswerWarningDialog();
    void ScanEvents();
    // Whether the record's instant moved as a kitchen timer's does after the wall clock jumped,
    // or as a late power alarm's does; the model follows it.
    bool FollowedTheWallClock(Arming& arming);
    bool SetAnewAfterALateResume(Arming& arming);
    void OnTick();
    void CheckInvariants(bool afterAdvance);
    void Fail(const std::string& rule);
    std::string SoundPath(const char* what, int arming) const;
    int Roll(int below) { return static_cast<int>(random_() % static_cast<std::uint64_t>(below)); }

    os::TemporaryProgramFolders folders_;
    std::string root_, programFolder_, configFolder_;
    std::unique_ptr<headless::HeadlessPlatform> platform_;
    std::mt19937_64 random_;
    std::vector<std::string> failures_;
    sysutils::MonotonicInstant start_{};
    int starts_ = 0;
    int restores_ = 0;

    std::vector<Arming> armings_;
    int current_ = -1;           // the arming the record holds while armed
    sysutils::TDateTime wallJump_ = 0; // how far the wall clock jumped since the timer last followed it
    bool armed_ = false;
    bool cancelItemOffered_ = false;
    bool cancelledInWarning_ = false;
    std::string message_;        // the record's AlarmMessage
    Stored stored_;
    bool lastRunStored_ = true;
    ColourFile colourFile_ = ColourFile::Missing;
    vcl::TColor colour_ = vcl::clSkyBlue;
    vcl::TColor colourInFile_ = 0;
    std::size_t expectedPowerRequests_ = 0;
    bool closingActionFired_ = false;
    bool arming_ = false;
    std::string armingMessage_; // Edit7 as the arming in progress reads it
    std::optional<std::string> noticeDue_;
    std::vector<std::string> allowedReports_;
    std::string lastStep_;
};

} // namespace tavenor::soak
