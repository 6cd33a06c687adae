#pragma once

#include <memory>
#include <string>
#include <vector>

namespace os {
class TemporaryFolder;
}

namespace tavenor::testing {

class ChildProcess;

// A private system bus with a mock logind on it, for every test that makes the program talk to
// logind. Nothing here ever reaches the machine's own bus or logind.
//
// The constructor makes a temporary folder, starts a dbus-daemon of type "system" on a socket in
// it, and points DBUS_SYSTEM_BUS_ADDRESS at that socket for this process and its children. With
// Logind::Running it also starts python3-dbusmock's logind template (/usr/bin/python3, Debian's
// dbusmock), waits until it answers logind's own calls (ListSessions, a manager property), adds the session "c1" of the current
// user on seat0 and makes GetSession("auto") answer with that session's path, as the real logind
// does for a caller inside a session. The destructor stops both and puts DBUS_SYSTEM_BUS_ADDRESS
// back. Throws std::runtime_error (with the daemon's or the mock's output) when either does not
// come up.
//
// Calls() and SessionCalls() read back what the mock was asked, oldest first, one text per
// call: the method name and its arguments in brackets, e.g. "Suspend(false)",
// "GetSession(\"auto\")", "Terminate()". RefuseWith makes a method answer every later call with
// a D-Bus error instead; SlowDown makes one take its time.
//
//     PrivateLogind logind;
//     ASSERT_TRUE(logind.IsSystemBus());
//     logind.RefuseWith("PowerOff", "org.freedesktop.DBus.Error.AccessDenied", "Nesmíte.");
//     ... code under test calls PowerOff(false) on the system bus ...
//     EXPECT_THAT(logind.Calls(), ElementsAre("PowerOff(false)"));
class PrivateLogind {
public:
    enum class Logind { Running, Absent };
    // Where a refused method lives: on the manager object or on the session object.
    enum class On { Manager, Session };

    static constexpr const char* SessionPath = "/org/freedesktop/login1/session/c1";

    explicit PrivateLogind(Logind logind = Logind::Running);
    ~PrivateLogind();
    PrivateLogind(const PrivateLogind&) = delete;
    PrivateLogind& operator=(const PrivateLogind&) = delete;

    // The private bus's address, as DBUS_SYSTEM_BUS_ADDRESS now holds it.
    const std::string& Address() const { return address_; }
    // Whether DBUS_SYSTEM_BUS_ADDRESS points at this private bus right now. A test checks it
    // before anything talks to "the system bus".
    bool IsSystemBus() const;

    std::vector<std::string> Calls() const;
    std::vector<std::string> SessionCalls() const;
    // The inhibitors logind holds now (ListInhibitors), one text per inhibitor:
    // "<what> <who> <mode>: <why>". An inhibitor goes when its last descriptor is closed.
    std::vector<std::string> Inhibitors() const;

    // Known methods: PowerOff, Reboot, Suspend, Hibernate, GetSession and Inhibit on the manager,
    // Terminate on the session. The error name must be a valid D-Bus error name.
    void RefuseWith(const std::string& method, const std::string& errorName, const std::string& message,
                    On on = On::Manager);
    // Makes a method take `seconds` before it answers (and then answer as the template does, with
    // nothing for the methods above). The mock answers nothing else meanwhile: ask Calls() only
    // once the slow call is over.
    void SlowDown(const std::string& method, int seconds, On on = On::Manager);

private:
    void Cleanup();
    void StartBus();
    void StartMock();
    void AddAutoSession();
    std::vector<std::string> CallsOn(const char* path) const;
    void ReplaceMethod(const std::string& method, On on, const std::string& code);

    std::unique_ptr<os::TemporaryFolder> folder_;
    std::string address_;
    std::string busName_;         // this fixture's own connection to the private bus
    std::string previousAddress_;
    bool hadPreviousAddress_ = false;
    std::unique_ptr<ChildProcess> daemon_;
    std::unique_ptr<ChildProcess> mock_;
};

} // namespace tavenor::testing
