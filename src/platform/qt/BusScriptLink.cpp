#include "platform/qt/BusScriptLink.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusReply>
#include <QDBusReply>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <fcntl.h>
#include <signal.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/qt/QtConvert.h"
#include "platform/qt/ScriptBus.h"

namespace qtbackend {

namespace {

// A running copy answers at once; one that has just started answers once its saved alarm is
// restored, which on a loaded machine takes seconds.
constexpr int RunningCopyTimeoutMs = 10000;
constexpr int StartedCopyTimeoutMs = 30000;
constexpr int StartWaitMs = 30000;
constexpr int StartPollMs = 50;

const char* const EndingText = "program končí a požadavky už nepřijímá.";

os::ScriptReply Reply(os::ScriptReply::Outcome outcome, std::string text)
{
    os::ScriptReply reply;
    reply.outcome = outcome;
    reply.text = std::move(text);
    return reply;
}

const char* MemberOf(os::ScriptVerb verb)
{
    switch (verb) {
    case os::ScriptVerb::Arm: return "Arm";
    case os::ScriptVerb::Cancel: return "Cancel";
    case os::ScriptVerb::Status: return "Status";
    case os::ScriptVerb::Postpone: return "Postpone";
    }
    return "Status";
}

} // namespace

BusScriptLink::BusScriptLink(int& argc, char** argv, const std::string& applicationId)
    : service_(applicationId), timeoutMs_(RunningCopyTimeoutMs)
{
    if (!QCoreApplication::instance())
        app_ = std::make_unique<QCoreApplication>(argc, argv);
    path_ = "/" + applicationId;
    for (char& c : path_)
        if (c == '.')
            c = '/';
}

BusScriptLink::~BusScriptLink() = default;

os::ScriptReply BusScriptLink::Send(os::ScriptVerb verb, const os::ScriptMap& request)
{
    using Outcome = os::ScriptReply::Outcome;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return Reply(Outcome::NoAnswer, "sběrnice sezení D-Bus není k dispozici, běžící program nelze zastihnout.");

    QDBusMessage call = QDBusMessage::createMethodCall(ToQString(service_), ToQString(path_),
                                                       QLatin1String(ScriptInterface), QLatin1String(MemberOf(verb)));
    if (verb == os::ScriptVerb::Arm)
        call << ToBusMap(request);
    if (verb == os::ScriptVerb::Postpone) {
        // Postpone(s): the duration alone.
        const auto by = request.find("odlozit");
        const std::string* text = by == request.end() ? nullptr : std::get_if<std::string>(&by->second);
        call << ToQString(text ? *text : std::string());
    }
    const QDBusMessage answer = bus.call(call, QDBus::Block, timeoutMs_);

    if (answer.type() == QDBusMessage::ReplyMessage) {
        if (answer.arguments().size() != 1)
            return Reply(Outcome::NoAnswer, "běžící program odpověděl něčím, čemu tento nerozumí.");
        const QVariantMap map = qdbus_cast<QVariantMap>(answer.arguments().constFirst());
        std::string fault;
        std::optional<os::ScriptMap> values = FromBusMap(map, fault);
        if (!values)
            return Reply(Outcome::NoAnswer, "běžící program odpověděl něčím, čemu tento nerozumí: " + fault + ".");
        os::ScriptReply reply;
        reply.values = std::move(*values);
        return reply;
    }
    const QString error = answer.errorName();
    const std::string message = ToStdString(answer.errorMessage());
    if (error == QLatin1String(RefusedError))
        return Reply(Outcome::Refused, message);
    if (error == QDBusError::errorString(QDBusError::InvalidArgs))
        return Reply(Outcome::Invalid, message);
    if (error == QDBusError::errorString(QDBusError::ServiceUnknown) ||
        error == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
        return Reply(Outcome::NoCopy, {});
    if (error == QDBusError::errorString(QDBusError::NoReply) || error == QDBusError::errorString(QDBusError::Timeout))
        return Reply(Outcome::NoAnswer, "program už v tomto sezení běží, ale neodpovídá.");
    if (error == QDBusError::errorString(QDBusError::UnknownMethod) ||
        error == QDBusError::errorString(QDBusError::UnknownInterface) ||
        error == QDBusError::errorString(QDBusError::UnknownObject)) {
        // A copy that is ending lets go of the name, then of its object; a call that reached it
        // between the two is answered as if it knew no such object. The name no longer being that
        // copy's tells the two apart from a program that never took requests.
        const QDBusReply<QString> owner = bus.interface()->serviceOwner(ToQString(service_));
        if (!owner.isValid() || owner.value() != answer.service())
            return Reply(Outcome::NoAnswer, EndingText);
        return Reply(Outcome::NoAnswer, "program běžící v tomto sezení požadavky z příkazového řádku nepřijímá.");
    }
    return Reply(Outcome::NoAnswer, message.empty() ? ToStdString(error) : message);
}

bool BusScriptLink::StartProgram(std::string& failure)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        failure = "sběrnice sezení D-Bus není k dispozici, běžící program nelze zastihnout.";
        return false;
    }
    // Forked by hand: the program must take none of this process's open files with it (a
    // script's pipe held open would keep the script waiting for as long as the program runs),
    // and must outlive it in a session of its own.
    const QByteArray executable = QFile::encodeName(QCoreApplication::applicationFilePath());
    const pid_t pid = fork();
    if (pid < 0) {
        failure = "program se nepodařilo spustit.";
        return false;
    }
    if (pid == 0) {
        // Only calls that are safe between fork and exec.
        // A blocked or ignored signal passes through execv. A caller that blocks or ignores
        // SIGTERM, SIGHUP or SIGINT (some shells, cron wrappers, a Python thread) would start a
        // program that never obeys them, and keeps its holds on sleep and its wake timer. Every
        // disposition goes back to the default first, then the mask is emptied, so that nothing
        // pending reaches a handler of this process's.
        struct sigaction standard {};
        standard.sa_handler = SIG_DFL;
        sigemptyset(&standard.sa_mask);
        for (int number = 1; number < NSIG; ++number)
            sigaction(number, &standard, nullptr); // SIGKILL, SIGSTOP and the C library's own refuse, as they may
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        // The program runs for the session: it must not keep the caller's folder in use.
        if (chdir("/") != 0) {
            // It stays where it was started; nothing it does depends on its folder.
        }
        setsid();
        const int nothing = open("/dev/null", O_RDWR);
        if (nothing >= 0) {
            dup2(nothing, STDIN_FILENO);
            dup2(nothing, STDOUT_FILENO);
            dup2(nothing, STDERR_FILENO);
        }
        close_range(3, ~0U, 0);
        char* const arguments[] = {const_cast<char*>(executable.constData()), nullptr};
        execv(executable.constData(), arguments);
        _exit(127);
    }
    QElapsedTimer waited;
    waited.start();
    const QString service = ToQString(service_);
    while (waited.elapsed() < StartWaitMs) {
        if (bus.interface()->isServiceRegistered(service)) {
            timeoutMs_ = StartedCopyTimeoutMs;
            started_ = pid;
            return true;
        }
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            // It may have found another copy that started meanwhile, and ended.
            if (bus.interface()->isServiceRegistered(service))
                continue;
            failure = "spuštěný program skončil dřív, než mohl požadavek převzít.";
            return false;
        }
        QThread::msleep(StartPollMs);
    }
    failure = "spuštěný program se do 30 s neohlásil.";
    return false;
}

void BusScriptLink::EndStartedProgram()
{
    if (started_ <= 0)
        return;
    // Only the copy this link started, while it is the session's: it may have found another
    // copy and ended, and its number may since be another process's.
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QDBusReply<uint> owner = bus.interface()->servicePid(ToQString(service_));
    if (owner.isValid() && static_cast<pid_t>(owner.value()) == started_)
        kill(started_, SIGTERM);
    started_ = 0;
}

} // namespace qtbackend
