#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusContext>
#include <QDBusMessage>
#include <QVariantMap>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/os/ScriptChannel.h"

namespace qtbackend {

// The program's own interface on the session bus, beside org.freedesktop.Application on the
// object of the single copy (see SingleCopy): Arm(a{sv}) → a{sv}, Cancel() → a{sv},
// Status() → a{sv}, Postpone(s) → a{sv}, and the signal AlarmChanged(a{sv}). data/cz.orvelin.Tavenor1.xml describes
// it for the users of gdbus and busctl. A refusal is the error
// cz.orvelin.Tavenor1.Error.Refused with the Czech reason; a request the program does not
// understand is org.freedesktop.DBus.Error.InvalidArgs.
// Requests that come before the program serves the channel (it serves from the moment its saved
// alarm is restored) are answered then, in their order; after the program stopped serving,
// with an error. Requests that come while a box is open wait for it to close; one still waiting
// when its caller would stop waiting is answered with the error that the program waits for the
// user, and is not carried out.
class ScriptBus : public QDBusAbstractAdaptor, public os::ScriptChannel {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "cz.orvelin.Tavenor1")
public:
    // `object` is the object on the bus; `calls` its context, in which Qt puts the call that an
    // adaptor's slot is running for (the adaptor itself gets none).
    ScriptBus(QObject* object, QDBusContext& calls);

    // os::ScriptChannel
    void Serve(os::ScriptServer* server) override;
    void HoldRequests(bool held) override;
    void AnnounceAlarm(const os::ScriptMap& status) override;

public slots:
    QVariantMap Arm(const QVariantMap& request);
    QVariantMap Cancel();
    QVariantMap Status();
    QVariantMap Postpone(const QString& by);

signals:
    void AlarmChanged(const QVariantMap& status);

private:
    struct Waiting {
        os::ScriptVerb verb;
        QVariantMap request;
        QDBusMessage call;
        std::uint64_t serial = 0;
    };
    void Take(os::ScriptVerb verb, const QVariantMap& request);
    bool Answering() const { return (server_ && !held_) || ended_; }
    void AnswerWaiting();
    void GiveUpWaiting(std::uint64_t serial);
    void Answer(const Waiting& request);

    std::vector<Waiting> waiting_;
    os::ScriptServer* server_ = nullptr;
    bool ended_ = false;
    bool held_ = false;
    std::uint64_t lastSerial_ = 0;
    QDBusContext& calls_;
};

inline constexpr const char* ScriptInterface = "cz.orvelin.Tavenor1";
inline constexpr const char* RefusedError = "cz.orvelin.Tavenor1.Error.Refused";
inline constexpr const char* FailedError = "cz.orvelin.Tavenor1.Error.Failed";

// The values of a request or an answer on the bus: text (s), yes or no (b), whole numbers
// (any integer type, x when sent). A value of another type gives nothing, and the fault.
std::optional<os::ScriptMap> FromBusMap(const QVariantMap& map, std::string& fault);
QVariantMap ToBusMap(const os::ScriptMap& map);

} // namespace qtbackend
