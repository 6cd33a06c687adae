#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/os/ScriptChannel.h"
#include "platform/sysutils/Clock.h"
#include "platform/tray/CoolTrayIcon.h"
#include "platform/vcl/WidgetSet.h"

class QApplication;
class QDateTime;
class QElapsedTimer;
class QTranslator;

namespace qtbackend {

class CaretRest;
class CzechFillIns;
class FreedesktopNotices;
class QtTimers;
class ClockChangeWatch;
class SessionEvents;
class SingleCopy;

// The options Qt reads from a command line itself, each with a value ("-platform xcb").
std::vector<std::string> ToolkitOptions();

// What a start found in its session (see SingleCopy).
enum class CopyClaim {
    ThisCopyRuns,    // no other copy: this one runs
    OtherCopyRaised, // another copy runs and was asked to show its window
    OtherCopySilent, // another copy runs but did not answer
    Refused,         // it cannot be told safely whether another copy runs: this one must not run
};

// The Qt backend, installed for as long as it lives: the QApplication, the real clocks, the
// message loop and its timers, the widgets, the boxes and dialogs, and the tray icon; carets that
// rest after 10 s without input.
// It speaks Czech: Qt's own texts (edit menus, the file dialog) come from Qt's Czech
// translation, and the box buttons carry our own Czech texts.
// The session's end and SIGTERM, SIGINT and SIGHUP reach the program as the application's
// EndSession (see SessionEvents).
// Where no display can be reached it says so on standard error and ends the process (status 1).
// Does not: play sound or talk to the power manager; those backends stand apart.
// This header needs no Qt, so that main() can make the platform without Qt's headers.
class QtPlatform : public sysutils::Clock, public vcl::EventLoop, public vcl::WidgetSet, public tray::TrayHost {
public:
    // argc and argv as main got them; argv must outlive the platform (Qt keeps it).
    QtPlatform(int argc, char** argv);
    ~QtPlatform() override;
    QtPlatform(const QtPlatform&) = delete;
    QtPlatform& operator=(const QtPlatform&) = delete;

    QApplication& App() { return *app_; }
    SessionEvents& Session() { return *session_; }
    // Whether Qt's Czech translation was found and installed.
    bool CzechTranslationLoaded() const { return translationLoaded_; }
    // Lets the carets stop blinking after a while without input (10 s unless changed).
    CaretRest& Carets() { return *caretRest_; }
    // Makes this the session's one copy of the application `applicationId` (reverse-DNS), or
    // finds the copy that is, and asks it to show its window.
    CopyClaim TakeSession(const std::string& applicationId);
    // Why TakeSession refused, in Czech; empty otherwise.
    std::string SessionRefusal() const;
    // The channel of scripts' requests, after TakeSession.
    os::ScriptChannel& ScriptRequests();
    // Installs the desktop's notices (os::DesktopNotices) on the session bus, for the application
    // `applicationId` (its desktop entry and icon), until the platform ends.
    void ShowNoticesOnTheDesktop(const std::string& applicationId);
    // The windows' and the tray's icon, from the file, or else the program's icon in the desktop
    // theme; false when the file holds no picture.
    bool SetApplicationIcon(const std::string& path);

    // sysutils::Clock
    sysutils::TDateTime LocalNow() override;
    sysutils::MonotonicInstant MonotonicNow() override;
    sysutils::ElapsedInstant ElapsedNow() override;

    // vcl::EventLoop
    void StartTimer(vcl::TTimer& timer, std::chrono::milliseconds first) override;
    void RescheduleTimer(vcl::TTimer& timer, std::optional<std::chrono::milliseconds> next) override;
    void StopTimer(vcl::TTimer& timer) override;
    void RunUntil(const std::function<bool()>& done) override;

    // vcl::WidgetSet
    std::unique_ptr<vcl::ControlPeer> CreatePeer(vcl::TControl& control) override;
    std::unique_ptr<vcl::ControlPeer> CreateMenuItemPeer(vcl::TMenuItem& item) override;
    int TextWidth(const vcl::TFont& font, const std::string& text) override;
    int MessageBox(vcl::TForm* owner, const std::string& text, const std::string& caption, unsigned flags) override;
    bool ExecuteOpenDialog(vcl::TOpenDialog& dialog) override;

    // tray::TrayHost
    std::unique_ptr<vcl::ControlPeer> CreateTrayPeer(tray::TCoolTrayIcon& icon) override;
    bool TrayAvailable() override;
    // For the tests: a tray there or not, whatever the platform says (offscreen has none).
    void SetTrayForTesting(std::optional<bool> available) { trayForTesting_ = available; }

private:
    int argc_;
    std::unique_ptr<QApplication> app_;
    std::unique_ptr<QTranslator> qtTranslator_;
    std::unique_ptr<CzechFillIns> fillIns_;
    bool translationLoaded_ = false;
    std::unique_ptr<QElapsedTimer> monotonic_;
    std::unique_ptr<QtTimers> timers_;
    std::unique_ptr<ClockChangeWatch> clockChanges_;
    std::unique_ptr<CaretRest> caretRest_;
    std::unique_ptr<SessionEvents> session_;
    std::unique_ptr<SingleCopy> copy_;
    std::unique_ptr<FreedesktopNotices> notices_;
    std::optional<bool> trayForTesting_;
    int loopDepth_ = 0;
};

// A TDateTime of a local date and time: days since 30.12.1899 plus the fraction of the day.
sysutils::TDateTime ToDateTime(const QDateTime& local);

} // namespace qtbackend
