#pragma once

#include <memory>
#include <string>

#include "platform/sysutils/Clock.h"
#include "platform/tray/CoolTrayIcon.h"
#include "platform/vcl/WidgetSet.h"

class QApplication;
class QDateTime;
class QElapsedTimer;
class QTranslator;

namespace qtbackend {

class CaretRest;
class QtTimers;

// The Qt backend, installed for as long as it lives: the QApplication, the real clocks, the
// message loop and its timers, the widgets, the boxes and dialogs, and the tray icon; carets that
// rest after 10 s without input.
// It speaks Czech: Qt's own texts (edit menus, the file dialog) come from Qt's Czech
// translation, and the box buttons carry our own Czech texts.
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
    // Whether Qt's Czech translation was found and installed.
    bool CzechTranslationLoaded() const { return translationLoaded_; }
    // Lets the carets stop blinking after a while without input (10 s unless changed).
    CaretRest& Carets() { return *caretRest_; }
    // The windows' and the tray's icon, from the file, or else the program's icon in the desktop
    // theme; false when the file holds no picture.
    bool SetApplicationIcon(const std::string& path);

    // sysutils::Clock
    sysutils::TDateTime LocalNow() override;
    std::int64_t MonotonicMs() override;
    std::int64_t ElapsedMs() override;

    // vcl::EventLoop
    void StartTimer(vcl::TTimer& timer) override;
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

private:
    int argc_;
    std::unique_ptr<QApplication> app_;
    std::unique_ptr<QTranslator> qtTranslator_;
    bool translationLoaded_ = false;
    std::unique_ptr<QElapsedTimer> monotonic_;
    std::unique_ptr<QtTimers> timers_;
    std::unique_ptr<CaretRest> caretRest_;
    int loopDepth_ = 0;
};

// A TDateTime of a local date and time: days since 30.12.1899 plus the fraction of the day.
sysutils::TDateTime ToDateTime(const QDateTime& local);

} // namespace qtbackend
