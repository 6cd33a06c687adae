#pragma once

#include <QDBusConnection>
#include <QList>
#include <QString>
#include <QVariant>

#include <string>
#include <vector>

namespace tavenor::testing {

class ChildProcess;

// A call that a mock service answers only once it is whole. dbusmock owns the service's bus name
// before its template has added the objects, methods and properties the template defines, so a
// name that has an owner says nothing about what a test may call yet: a call of the template's
// own (a method it adds, the property it sets last) says it.
struct ReadinessCall {
    QString path;
    QString interface;
    QString method;
    QList<QVariant> arguments;
};

// A property Get, as a readiness call.
ReadinessCall PropertyGet(const QString& path, const QString& interface, const QString& property);

// Waits until `service` on `bus` answers every call with a reply (not an error), asking again a
// moment after each refusal. Throws std::runtime_error, with the last refusal and the mock's
// output (from `logPath`), when the mock ends first or has not answered within the start bound.
void AwaitAnswers(const QDBusConnection& bus, const QString& service, const std::vector<ReadinessCall>& calls,
                  ChildProcess& mock, const std::string& what, const std::string& logPath);

} // namespace tavenor::testing
