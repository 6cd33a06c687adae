// A minimal X session manager for the end-to-end tests: it speaks the session management
// protocol (XSMP, through libSM) to the programs started with its address, and does what a
// desktop's session manager does at a checkpoint and at logout, when told to on standard input.
//
//   xsmp_manager            prints "SESSION_MANAGER=<address>", then reads commands:
//     save                  a checkpoint: "save yourself", the session goes on
//     shutdown              the logout's "save yourself" (shutdown, no interaction)
//     die                   the logout's end: "die"
//     quit                  ends the manager
//   and says on standard output: "registered", "saved <1|0>", "closed" as clients do so.
//
// It listens only on local sockets, accepts any local client (no ICE authentication), and keeps
// no session: just enough to drive a real client's session management from a test.

#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" int _IceTransNoListen(const char* protocol); // libICE's: no TCP listener

namespace {

// The clients that have registered, which are the ones Command speaks to. An entry leaves when its
// client closes or its connection breaks; main's `connections` also holds connections that have
// not registered yet.
std::vector<SmsConn> clients;

// The flush matters because stdout is buffered when it is a pipe, and a test waiting for the word
// would not see it in time.
void Say(const char* text)
{
    std::printf("%s\n", text);
    std::fflush(stdout);
}

Bool AnyLocalHost(char*) { return True; }

// libICE's default handler ends the process. Returning instead lets IceProcessMessages report the
// error to main, which removes just that connection.
void IgnoreIoError(IceConn) {}

// A client that brings an id from an earlier session keeps it unchecked; otherwise a new one is
// generated, and freed here once the reply has been sent. The non-zero return tells libSM that the
// id was accepted.
Status RegisterClient(SmsConn conn, SmPointer, char* previousId)
{
    char* id = previousId ? previousId : SmsGenerateClientID(conn);
    SmsRegisterClientReply(conn, id);
    if (id != previousId)
        std::free(id);
    clients.push_back(conn);
    Say("registered");
    return 1;
}

// Interaction is granted as soon as it is asked for, with no queue among clients.
void InteractRequest(SmsConn conn, SmPointer, int) { SmsInteract(conn); }
void InteractDone(SmsConn, SmPointer, Bool) {}
// A client's own wish for a save is dropped: saves start only from the commands on standard input.
void SaveYourselfRequest(SmsConn, SmPointer, int, Bool, int, Bool, Bool) {}
// Phase 2 is granted at once, without waiting for the other clients to finish phase 1.
void SaveYourselfPhase2Request(SmsConn conn, SmPointer) { SmsSaveYourselfPhase2(conn); }

// Each client is released as soon as it is done, whether or not its save succeeded; the others are
// not waited for.
void SaveYourselfDone(SmsConn conn, SmPointer, Bool success)
{
    SmsSaveComplete(conn);
    Say(success ? "saved 1" : "saved 0");
}

void CloseConnection(SmsConn conn, SmPointer, int count, char** reasons)
{
    SmFreeReasons(count, reasons);
    // Fetched first, because SmsCleanUp frees the session connection it is read from.
    IceConn ice = SmsGetIceConnection(conn);
    SmsCleanUp(conn);
    // Without negotiation the close does not ask the other side for its consent, which is not
    // needed after the client has announced its leaving.
    IceSetShutdownNegotiation(ice, False);
    IceCloseConnection(ice);
    for (auto it = clients.begin(); it != clients.end(); ++it)
        if (*it == conn) {
            clients.erase(it);
            break;
        }
    Say("closed");
}

// libSM hands over the array and its properties, so both are freed; nothing is stored, which is
// why GetProperties replies with none.
void SetProperties(SmsConn, SmPointer, int count, SmProp** properties)
{
    for (int i = 0; i < count; ++i)
        SmFreeProperty(properties[i]);
    std::free(properties);
}

void DeleteProperties(SmsConn, SmPointer, int count, char** names)
{
    for (int i = 0; i < count; ++i)
        std::free(names[i]);
    std::free(names);
}

void GetProperties(SmsConn conn, SmPointer) { SmsReturnProperties(conn, 0, nullptr); }

// libSM calls this for a new client before it registers. Each callback set below needs its bit in
// the mask, so a new one must be added in both places.
Status NewClient(SmsConn, SmPointer, unsigned long* mask, SmsCallbacks* callbacks, char**)
{
    *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
            SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask | SmsSaveYourselfDoneProcMask |
            SmsCloseConnectionProcMask | SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask |
            SmsGetPropertiesProcMask;
    callbacks->register_client.callback = RegisterClient;
    callbacks->interact_request.callback = InteractRequest;
    callbacks->interact_done.callback = InteractDone;
    callbacks->save_yourself_request.callback = SaveYourselfRequest;
    callbacks->save_yourself_phase2_request.callback = SaveYourselfPhase2Request;
    callbacks->save_yourself_done.callback = SaveYourselfDone;
    callbacks->close_connection.callback = CloseConnection;
    callbacks->set_properties.callback = SetProperties;
    callbacks->delete_properties.callback = DeleteProperties;
    callbacks->get_properties.callback = GetProperties;
    return 1;
}

void Command(const std::string& line)
{
    // Loops over a copy, so a change to `clients` during the sends cannot invalidate the
    // iteration. A word that is not a command sends nothing.
    for (SmsConn conn : std::vector<SmsConn>(clients)) {
        if (line == "save")
            SmsSaveYourself(conn, SmSaveBoth, False, SmInteractStyleNone, False);
        else if (line == "shutdown")
            SmsSaveYourself(conn, SmSaveBoth, True, SmInteractStyleNone, False);
        else if (line == "die")
            SmsDie(conn);
    }
}

} // namespace

int main()
{
    char error[256] = {};
    // Has to precede IceListenForConnections, which opens the listeners for the transports still
    // enabled.
    _IceTransNoListen("tcp");
    IceSetIOErrorHandler(IgnoreIoError);
    if (!SmsInitialize("tavenor-tests", "1.0", NewClient, nullptr, AnyLocalHost, sizeof error, error)) {
        std::fprintf(stderr, "xsmp_manager: %s\n", error);
        return 1;
    }
    int listenerCount = 0;
    IceListenObj* listeners = nullptr;
    if (!IceListenForConnections(&listenerCount, &listeners, sizeof error, error)) {
        std::fprintf(stderr, "xsmp_manager: %s\n", error);
        return 1;
    }
    for (int i = 0; i < listenerCount; ++i)
        IceSetHostBasedAuthProc(listeners[i], AnyLocalHost);
    // The address exists only once the listeners are open, so this line also tells the reader that
    // programs can now be started with it.
    char* address = IceComposeNetworkIdList(listenerCount, listeners);
    std::printf("SESSION_MANAGER=%s\n", address);
    std::fflush(stdout);
    std::free(address);

    std::vector<IceConn> connections;
    std::string input;
    for (;;) {
        // Rebuilt on each pass because connections come and go. Standard input is at index 0 and
        // listener i at 1 + i, with the connections after them.
        std::vector<pollfd> fds;
        fds.push_back({STDIN_FILENO, POLLIN, 0});
        for (int i = 0; i < listenerCount; ++i)
            fds.push_back({IceGetListenConnectionNumber(listeners[i]), POLLIN, 0});
        for (IceConn conn : connections)
            fds.push_back({IceConnectionNumber(conn), POLLIN, 0});
        if (poll(fds.data(), fds.size(), -1) < 0)
            continue;
        if (fds[0].revents & (POLLIN | POLLHUP)) {
            char buffer[256];
            const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
            // End of input ends the manager just as "quit" does, so it does not outlive the test
            // that holds the pipe.
            if (got <= 0)
                break;
            input.append(buffer, static_cast<std::size_t>(got));
            // One read may bring several commands or part of one: "save\ndie\n" runs both, while
            // "sa" stays in `input` until "ve\n" arrives.
            for (std::size_t end; (end = input.find('\n')) != std::string::npos;) {
                const std::string line = input.substr(0, end);
                input.erase(0, end + 1);
                if (line == "quit")
                    return 0;
                Command(line);
            }
        }
        for (int i = 0; i < listenerCount; ++i) {
            if (!(fds[1 + static_cast<std::size_t>(i)].revents & POLLIN))
                continue;
            IceAcceptStatus status;
            // A failed accept gives null and is passed over. An accepted connection becomes a
            // client later, when its messages lead to RegisterClient.
            if (IceConn conn = IceAcceptConnection(listeners[i], &status))
                connections.push_back(conn);
        }
        std::vector<IceConn> alive;
        for (std::size_t c = 0; c < connections.size(); ++c) {
            IceConn conn = connections[c];
            if (fds[1 + static_cast<std::size_t>(listenerCount) + c].revents & (POLLIN | POLLHUP | POLLERR)) {
                const IceProcessMessagesStatus result = IceProcessMessages(conn, nullptr, nullptr);
                if (result == IceProcessMessagesIOError) {
                    // The client went away without a word: it is no client any more.
                    for (auto it = clients.begin(); it != clients.end(); ++it)
                        if (SmsGetIceConnection(*it) == conn) {
                            // The session part is cleaned up before the ICE connection under it is
                            // closed. A connection that never registered has no entry here and is
                            // closed without a "closed" line.
                            SmsCleanUp(*it);
                            clients.erase(it);
                            Say("closed");
                            break;
                        }
                    IceSetShutdownNegotiation(conn, False);
                    IceCloseConnection(conn);
                    continue;
                }
                // The connection has already been closed and freed by this point, so its pointer
                // is only left out of `alive`.
                if (result == IceProcessMessagesConnectionClosed)
                    continue;
            }
            alive.push_back(conn);
        }
        connections = alive;
    }
    return 0;
}
