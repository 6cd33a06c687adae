#include "platform/qt/SingleCopy.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>

#include "platform/os/ProgramFolders.h"
#include "platform/qt/QtConvert.h"
#include "platform/vcl/Application.h"

namespace qtbackend {

namespace {

const char* const ApplicationInterface = "org.freedesktop.Application";
// Long enough for a busy copy to answer; a copy that is stuck must not keep the new start waiting.
constexpr int ActivateTimeoutMs = 5000;

} // namespace

SingleCopy::SingleCopy(const std::string& applicationId)
    : serviceName_(ToQString(applicationId)), scripts_(new ScriptBus(this, *this))
{
    objectPath_ = QLatin1Char('/') + QString(serviceName_).replace(QLatin1Char('.'), QLatin1Char('/'));
}

SingleCopy::~SingleCopy()
{
    if (ownsName_) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.unregisterService(serviceName_);
        bus.unregisterObject(objectPath_);
    }
}

SingleCopy::Claim SingleCopy::TakeSession()
{
    // The lock decides which copy runs, bus or no bus: a copy started without the bus, or with
    // another one, would otherwise run beside the copy on it and fire the same saved alarm.
    const bool onBus = QDBusConnection::sessionBus().isConnected();
    lock_ = std::make_unique<CopyLock>(ToStdString(serviceName_) + ".lock", os::ConfigFolder());
    // On the bus a running copy is asked there first; one that is not on it (or not yet) is
    // woken through its lock.
    CopyLock::Result taken = lock_->Take(onBus ? CopyLock::Holder::Leave : CopyLock::Holder::Wake);
    if (taken == CopyLock::Result::OtherHolds) {
        switch (AskOverBus()) {
        case Asked::Raised: return Claim::OtherCopyRaised;
        case Asked::Stuck: return Claim::OtherCopySilent;
        case Asked::NotThere: taken = lock_->Take(CopyLock::Holder::Wake); break;
        }
    }
    switch (taken) {
    case CopyLock::Result::Held: break;
    case CopyLock::Result::OtherWoken: return Claim::OtherCopyRaised;
    case CopyLock::Result::OtherSilent:
    case CopyLock::Result::OtherHolds: return Claim::OtherCopySilent;
    case CopyLock::Result::Refused: return Claim::Refused;
    }
    if (!onBus)
        return Claim::ThisCopyRuns;
    const Claim claim = TakeBusName();
    if (claim != Claim::ThisCopyRuns)
        lock_.reset();
    return claim;
}

SingleCopy::Asked SingleCopy::AskOverBus()
{
    QDBusMessage call = QDBusMessage::createMethodCall(serviceName_, objectPath_, QLatin1String(ApplicationInterface),
                                                       QStringLiteral("Activate"));
    call << QVariantMap();
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, ActivateTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return Asked::Raised;
    if (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
        reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
        return Asked::NotThere;
    return Asked::Stuck;
}

std::string SingleCopy::Refusal() const
{
    return lock_ ? lock_->Reason() : std::string();
}

SingleCopy::Claim SingleCopy::TakeBusName()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The object is there before the name, so that a start right after ours finds it.
    bus.registerObject(objectPath_, this, QDBusConnection::ExportScriptableSlots | QDBusConnection::ExportAdaptors);
    // Another copy on this bus that holds no lock of ours (one with other folders) owns the name:
    // it is the session's copy, and is raised. It may end between our two steps: then the name is
    // tried again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (bus.registerService(serviceName_)) {
            ownsName_ = true;
            return Claim::ThisCopyRuns;
        }
        const Asked asked = AskOverBus();
        if (asked == Asked::Raised) {
            bus.unregisterObject(objectPath_);
            return Claim::OtherCopyRaised;
        }
        if (asked == Asked::Stuck)
            break;
    }
    bus.unregisterObject(objectPath_);
    return Claim::OtherCopySilent;
}

void SingleCopy::Activate(const QVariantMap&)
{
    if (vcl::Application)
        vcl::Application->SecondStart();
}

} // namespace qtbackend
