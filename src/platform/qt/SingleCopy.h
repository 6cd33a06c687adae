#pragma once

#include <QDBusContext>
#include <QObject>
#include <QVariantMap>

#include <memory>
#include <string>

#include "platform/qt/CopyLock.h"
#include "platform/qt/QtPlatform.h"
#include "platform/qt/ScriptBus.h"

namespace qtbackend {

// One copy of the program per user session. Every copy takes the same lock (CopyLock), bus or
// no bus: the lock is what makes a copy the only one, and where no lock can be made safely no
// copy runs. The copy that holds it owns the application's well-known name on the session bus
// and answers org.freedesktop.Application's Activate there. A later start that finds the lock
// held asks the name's owner to activate and ends; where the holder is not on its bus (it started
// without one, or has not taken the name yet) it wakes the holder through the lock. Activation
// reaches the program as the application's second start. The same object carries the program's
// own interface for scripts (ScriptBus); a later start with a request on its command line talks
// to that.
// Does not: tell copies in other sessions apart.
class SingleCopy : public QObject, public QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")
public:
    using Claim = CopyClaim;

    // `applicationId` is the reverse-DNS name, "cz.orvelin.Tavenor"; its object path is made of
    // it ("/cz/orvelin/Tavenor").
    explicit SingleCopy(const std::string& applicationId);
    ~SingleCopy() override;

    Claim TakeSession();
    // Why the session was refused (Claim::Refused), in Czech; empty otherwise.
    std::string Refusal() const;
    // The scripts' channel; it hears from nobody unless this copy owns the name on the bus.
    ScriptBus& Scripts() { return *scripts_; }

public slots:
    // org.freedesktop.Application, called by a later start without arguments.
    Q_SCRIPTABLE void Activate(const QVariantMap& platformData);

private:
    // What asking the name's owner to activate came to.
    enum class Asked {
        Raised,   // it answered
        NotThere, // nobody owns the name
        Stuck,    // it did not answer in time, or answered with an error
    };

    Claim TakeBusName();
    Asked AskOverBus();

    QString serviceName_;
    QString objectPath_;
    std::unique_ptr<CopyLock> lock_;
    ScriptBus* scripts_; // a child of this object
    bool ownsName_ = false;
};

} // namespace qtbackend
