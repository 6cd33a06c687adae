#include "platform/qt/QtPlatform.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QLibraryInfo>
#include <QLocale>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/qt/Accessibility.h"
#include "platform/qt/ButtonPeer.h"
#include "platform/qt/ClockChangeWatch.h"
#include "platform/qt/CaretRest.h"
#include "platform/qt/CheckBoxPeer.h"
#include "platform/qt/ComboBoxPeer.h"
#include "platform/qt/CzechFillIns.h"
#include "platform/qt/EditPeer.h"
#include "platform/qt/FormPeer.h"
#include "platform/qt/FreedesktopNotices.h"
#include "platform/qt/GroupBoxPeer.h"
#include "platform/qt/LabelPeer.h"
#include "platform/qt/MemoPeer.h"
#include "platform/qt/MenuItemPeer.h"
#include "platform/qt/QtConvert.h"
#include "platform/qt/QtDialogs.h"
#include "platform/qt/QtTimers.h"
#include "platform/qt/SessionEvents.h"
#include "platform/qt/SingleCopy.h"
#include "platform/qt/TrayPeer.h"
#include "platform/qt/UpDownPeer.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/OpenDialog.h"

namespace qtbackend {

sysutils::TDateTime ToDateTime(const QDateTime& local)
{
    static const qint64 epochDay = QDate(1899, 12, 30).toJulianDay();
    const double days = static_cast<double>(local.date().toJulianDay() - epochDay);
    const double fraction = static_cast<double>(local.time().msecsSinceStartOfDay()) / 86400000.0;
    // Before the epoch the fraction still counts forward from midnight, held as a magnitude.
    return days >= 0 ? days + fraction : days - fraction;
}

namespace {

// The application object. The session's end reaches it as a quit request, on which Qt would
// close every window itself; the program's own end runs instead.
class Application final : public QApplication {
public:
    Application(int& argc, char** argv) : QApplication(argc, argv) {}
    std::function<void()> onQuit;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::Quit && onQuit) {
            onQuit();
            return true;
        }
        return QApplication::event(event);
    }
};

// Qt ends the process with a fatal message, and a core dump, when no display can be reached.
// While the application object is being made, that message is replaced by a plain one and the
// program ends with status 1; Qt's warnings before it, naming what it tried, still come.
bool makingApplication = false;
QtMessageHandler qtHandler = nullptr;

void StartupMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtFatalMsg && makingApplication) {
        std::fputs("Tavenor: nelze se připojit ke grafickému prostředí, ani k X11 (proměnná DISPLAY), ani "
                   "k Waylandu (proměnná WAYLAND_DISPLAY). Tavenor potřebuje běžící grafické sezení.\n",
                   stderr);
        std::fflush(stderr);
        std::_Exit(1);
    }
    if (qtHandler) {
        qtHandler(type, context, message);
    } else {
        std::fputs((qFormatLogMessage(type, context, message) + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
    }
}

} // namespace

QtPlatform::QtPlatform(int argc, char** argv) : argc_(argc)
{
    // Before the application exists, so that its own accessible interface is already ours.
    InstallAccessibility();
    // On X11 Qt hands each repaint to the server in shared memory and waits for the server's
    // completion event, which wakes its X thread and then the main thread once more: a clock
    // repainted each second cost three wake-ups a second instead of one. The window is small, so
    // its pictures go through the connection instead (a user's own setting is kept).
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
    qtHandler = qInstallMessageHandler(StartupMessage);
    makingApplication = true;
    auto app = std::make_unique<Application>(argc_, argv);
    makingApplication = false;
    qInstallMessageHandler(qtHandler);
    session_ = std::make_unique<SessionEvents>();
    app->onQuit = [this] { session_->EndProgram(); };
    app_ = std::move(app);
    // Closing a window is the model's business; Qt must never end the loops by itself.
    QApplication::setQuitOnLastWindowClosed(false);
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    qtTranslator_ = std::make_unique<QTranslator>();
    translationLoaded_ = qtTranslator_->load(QStringLiteral("qtbase_cs"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (translationLoaded_)
        QApplication::installTranslator(qtTranslator_.get());
    fillIns_ = std::make_unique<CzechFillIns>();
    QApplication::installTranslator(fillIns_.get());
    monotonic_ = std::make_unique<QElapsedTimer>();
    monotonic_->start();
    timers_ = std::make_unique<QtTimers>();
    clockChanges_ = std::make_unique<ClockChangeWatch>();
    caretRest_ = std::make_unique<CaretRest>(std::chrono::seconds(10));

    sysutils::InstallClock(this);
    vcl::InstallEventLoop(this);
    vcl::InstallWidgetSet(this);
    tray::InstallTrayHost(this);
}

QtPlatform::~QtPlatform()
{
    if (notices_) {
        os::Install<os::DesktopNotices>(nullptr);
        notices_.reset();
    }
    copy_.reset();
    static_cast<Application*>(app_.get())->onQuit = nullptr;
    session_.reset();
    tray::InstallTrayHost(nullptr);
    vcl::InstallWidgetSet(nullptr);
    vcl::InstallEventLoop(nullptr);
    sysutils::InstallClock(nullptr);
    caretRest_.reset();
    clockChanges_.reset();
    timers_.reset();
    QApplication::removeTranslator(fillIns_.get());
    QApplication::removeTranslator(qtTranslator_.get());
}

void QtPlatform::ShowNoticesOnTheDesktop(const std::string& applicationId)
{
    notices_ = std::make_unique<FreedesktopNotices>(applicationId, QDBusConnection::sessionBus());
    os::Install<os::DesktopNotices>(notices_.get());
}

CopyClaim QtPlatform::TakeSession(const std::string& applicationId)
{
    // The same name tells a Wayland compositor which desktop entry the windows belong to.
    QGuiApplication::setDesktopFileName(QString::fromStdString(applicationId));
    copy_ = std::make_unique<SingleCopy>(applicationId);
    return copy_->TakeSession();
}

std::string QtPlatform::SessionRefusal() const
{
    return copy_ ? copy_->Refusal() : std::string();
}

os::ScriptChannel& QtPlatform::ScriptRequests()
{
    return copy_->Scripts();
}

std::vector<std::string> ToolkitOptions()
{
    return {"-platform", "-platformpluginpath", "-platformtheme", "-plugin", "-display", "-session", "-style",
            "-stylesheet", "-qwindowgeometry", "-qwindowtitle", "-qwindowicon"};
}

bool QtPlatform::SetApplicationIcon(const std::string& path)
{
    // The picture is decoded by the format its name ends in, with Qt's guessing from the contents
    // turned off: a guess asks every image-format plugin in turn, which loads each of them (and
    // the libraries they link) into the process for good, at start and for a built-in format.
    const QString file = ToQString(path);
    QImageReader reader(file, QFileInfo(file).suffix().toLower().toLatin1());
    reader.setAutoDetectImageFormat(false);
    const QImage picture = reader.read();
    if (picture.isNull()) {
        // The theme is asked only now: looking an icon up in it reads the theme's index files.
        const QIcon themed = QIcon::fromTheme(QStringLiteral("cz.orvelin.Tavenor"));
        if (!themed.isNull())
            QApplication::setWindowIcon(themed);
        return false;
    }
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(picture)));
    return true;
}

sysutils::TDateTime QtPlatform::LocalNow()
{
    return ToDateTime(QDateTime::currentDateTime());
}

sysutils::MonotonicInstant QtPlatform::MonotonicNow()
{
    return sysutils::MonotonicInstant(std::chrono::milliseconds(monotonic_->elapsed()));
}

sysutils::ElapsedInstant QtPlatform::ElapsedNow()
{
    // CLOCK_BOOTTIME goes on while the machine sleeps, unlike CLOCK_MONOTONIC, and nobody sets it.
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return sysutils::ElapsedInstant(std::chrono::seconds(now.tv_sec) +
                                    std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::nanoseconds(now.tv_nsec)));
}

void QtPlatform::StartTimer(vcl::TTimer& timer, std::chrono::milliseconds first)
{
    timers_->Start(timer, first);
}

void QtPlatform::RescheduleTimer(vcl::TTimer& timer, std::optional<std::chrono::milliseconds> next)
{
    timers_->Reschedule(timer, next);
}

void QtPlatform::StopTimer(vcl::TTimer& timer)
{
    if (timers_)
        timers_->Stop(timer);
}

void QtPlatform::RunUntil(const std::function<bool()>& done)
{
    ++loopDepth_;
    while (!done()) {
        // Sleeps until something happens, then handles what has come; done() is asked again
        // after every batch.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        // Objects Qt deletes later are deleted by a loop's exec; this loop has none.
        if (loopDepth_ == 1)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    --loopDepth_;
}

std::unique_ptr<vcl::ControlPeer> QtPlatform::CreatePeer(vcl::TControl& control)
{
    std::unique_ptr<WidgetPeer> peer;
    switch (control.Kind()) {
    case vcl::ControlKind::Form: peer = std::make_unique<FormPeer>(static_cast<vcl::TForm&>(control)); break;
    case vcl::ControlKind::Label: peer = std::make_unique<LabelPeer>(static_cast<vcl::TLabel&>(control)); break;
    case vcl::ControlKind::Edit: peer = std::make_unique<EditPeer>(static_cast<vcl::TEdit&>(control)); break;
    case vcl::ControlKind::Memo: peer = std::make_unique<MemoPeer>(static_cast<vcl::TMemo&>(control)); break;
    case vcl::ControlKind::ComboBox: peer = std::make_unique<ComboBoxPeer>(static_cast<vcl::TComboBox&>(control)); break;
    case vcl::ControlKind::CheckBox: peer = std::make_unique<CheckBoxPeer>(static_cast<vcl::TCheckBox&>(control)); break;
    case vcl::ControlKind::Button: peer = std::make_unique<ButtonPeer>(static_cast<vcl::TBitBtn&>(control)); break;
    case vcl::ControlKind::GroupBox: peer = std::make_unique<GroupBoxPeer>(static_cast<vcl::TGroupBox&>(control)); break;
    case vcl::ControlKind::Bevel: peer = std::make_unique<BevelPeer>(static_cast<vcl::TBevel&>(control)); break;
    case vcl::ControlKind::UpDown: peer = std::make_unique<UpDownPeer>(static_cast<vcl::TUpDown&>(control)); break;
    case vcl::ControlKind::ListBox: return nullptr; // the program keeps only a hidden store in it
    }
    if (peer)
        peer->Attach();
    return peer;
}

std::unique_ptr<vcl::ControlPeer> QtPlatform::CreateMenuItemPeer(vcl::TMenuItem& item)
{
    return std::make_unique<MenuItemPeer>(item);
}

int QtPlatform::TextWidth(const vcl::TFont& font, const std::string& text)
{
    return QFontMetrics(MapFont(font)).horizontalAdvance(ToQString(text));
}

namespace {

QWidget* OwnerWindow(vcl::TForm* owner)
{
    QWidget* widget = owner ? WidgetOf(*owner) : nullptr;
    // A hidden owner would place the box off where the user looks.
    return widget && widget->isVisible() ? widget : nullptr;
}

} // namespace

int QtPlatform::MessageBox(vcl::TForm* owner, const std::string& text, const std::string& caption, unsigned flags)
{
    return RunMessageBox(OwnerWindow(owner), text, caption, flags);
}

bool QtPlatform::ExecuteOpenDialog(vcl::TOpenDialog& dialog)
{
    vcl::TForm* owner = nullptr;
    for (vcl::TComponent* c = dialog.Owner(); c && !owner; c = c->Owner())
        if (auto* control = dynamic_cast<vcl::TControl*>(c))
            owner = control->ParentForm();
    return RunOpenDialog(OwnerWindow(owner), dialog);
}

std::unique_ptr<vcl::ControlPeer> QtPlatform::CreateTrayPeer(tray::TCoolTrayIcon& icon)
{
    return std::make_unique<TrayPeer>(icon);
}

bool QtPlatform::TrayAvailable()
{
    if (trayForTesting_)
        return *trayForTesting_;
    if (const TrayPeer* tray = TrayPeer::Current())
        return tray->Shown();
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland")) && QSystemTrayIcon::isSystemTrayAvailable();
}

} // namespace qtbackend
