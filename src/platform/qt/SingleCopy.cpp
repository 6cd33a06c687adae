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
    if (QDBusConnection::sessionBus().isConnected())
        return TakeBusName();
    lock_ = std::make_unique<CopyLock>(ToStdString(serviceName_) + ".lock", os::ConfigFolder());
    switch (lock_->Take()) {
    case CopyLock::Result::Held: return Claim::ThisCopyRuns;
    case CopyLock::Result::OtherWoken: return Claim::OtherCopyRaised;
    case CopyLock::Result::OtherSilent: return Claim::OtherCopySilent;
    case CopyLock::Result::Refused: return Claim::Refused;
    }
    return Claim::Refused;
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
    // A copy that owned the name may end between our two steps: then the name is tried again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (bus.registerService(serviceName_)) {
            ownsName_ = true;
            return Claim::ThisCopyRuns;
        }
        QDBusMessage call = QDBusMessage::createMethodCall(serviceName_, objectPath_,
                                                           QLatin1String(ApplicationInterface),
                                                           QStringLiteral("Activate"));
        call << QVariantMap();
        const QDBusMessage reply = bus.call(call, QDBus::Block, ActivateTimeoutMs);
        if (reply.type() == QDBusMessage::ReplyMessage) {
            bus.unregisterObject(objectPath_);
            return Claim::OtherCopyRaised;
        }
        if (reply.errorName() != QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") &&
            reply.errorName() != QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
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
