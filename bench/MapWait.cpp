// Starts a program and says how long it took until a top-level window with the given name (a
// shell pattern: "*KShutdown*") was mapped on the X display, in milliseconds from just before the
// start; then leaves the program running and prints its process id.
//   bench_mapwait NAME TIMEOUT_MS PROGRAM [ARGS...]
// Output: "<milliseconds> <pid>", or "timeout <pid>" (the program is killed then).
//   bench_mapwait --unfocus
// Takes the input focus from every window, so that no program of a run blinks a text caret
// (a repaint every half second) while the others do not.
//   bench_mapwait --focus NAME
// Gives the input focus to the mapped top-level window of that name, as a window manager does
// when the user clicks it; fails when there is none.
//   bench_mapwait --iconify NAME PID
// Minimizes the mapped top-level window of that name that belongs to the process PID (several
// copies of a program run side by side) as a window manager does on the user's click: its
// WM_STATE becomes Iconic (there is no window manager on the bench's display). Then waits up to
// 5 s for the window to be unmapped, as a program hiding into the tray does; fails when it stays.
//   bench_mapwait --hidden WAIT_MS PROGRAM [ARGS...]
// Starts a program that shows no window (one that starts in the tray), waits WAIT_MS and prints
// "hidden <pid>", leaving it running.

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <fnmatch.h>
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

double NowMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

std::string WindowName(Display* display, Window window)
{
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string name;
    if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) ==
            Success &&
        data) {
        name.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
    }
    if (name.empty()) {
        char* plain = nullptr;
        if (XFetchName(display, window, &plain) && plain) {
            name = plain;
            XFree(plain);
        }
    }
    return name;
}

bool NameMatches(const std::string& name, const std::string& pattern)
{
    return fnmatch(pattern.c_str(), name.c_str(), 0) == 0;
}

// The process that says it owns the window (_NET_WM_PID); 0 when it does not say.
long WindowPid(Display* display, Window window)
{
    const Atom netPid = XInternAtom(display, "_NET_WM_PID", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long pid = 0;
    if (XGetWindowProperty(display, window, netPid, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
            Success &&
        data) {
        if (count == 1 && format == 32)
            pid = *reinterpret_cast<long*>(data);
        XFree(data);
    }
    return pid;
}

// A mapped child of the root (a top-level window, there being no window manager) of that name,
// and of that process when pid is not 0.
Window FindMapped(Display* display, const std::string& pattern, long pid = 0)
{
    Window rootReturn = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &rootReturn, &parent, &children, &count))
        return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable &&
            NameMatches(WindowName(display, children[i]), pattern) && (pid == 0 || WindowPid(display, children[i]) == pid))
            found = children[i];
    }
    if (children)
        XFree(children);
    return found;
}

} // namespace

// The program's process in a group of its own, so that the caller can end it with its children.
pid_t StartProgram(char** argv)
{
    const pid_t child = fork();
    if (child == 0) {
        setpgid(0, 0);
        // Our own output is the one line the caller reads; the program's goes with our errors.
        dup2(STDERR_FILENO, STDOUT_FILENO);
        execvp(argv[0], argv);
        _exit(127);
    }
    return child;
}

int Iconify(const char* pattern, long pid)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 2;
    const Window window = FindMapped(display, pattern, pid);
    if (!window) {
        std::fprintf(stderr, "no mapped window named %s of process %ld\n", pattern, pid);
        XCloseDisplay(display);
        return 1;
    }
    const Atom wmState = XInternAtom(display, "WM_STATE", False);
    const long iconic[2] = {IconicState, None};
    XChangeProperty(display, window, wmState, wmState, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(iconic), 2);
    XSync(display, False);
    const double started = NowMs();
    bool unmapped = false;
    while (!unmapped && NowMs() - started < 5000) {
        XWindowAttributes attributes{};
        unmapped = !XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable;
        if (!unmapped)
            usleep(20000);
    }
    XCloseDisplay(display);
    if (!unmapped)
        std::fprintf(stderr, "the window %s stayed mapped\n", pattern);
    return unmapped ? 0 : 1;
}

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--iconify") == 0)
        return Iconify(argv[2], std::atol(argv[3]));
    if (argc >= 4 && std::strcmp(argv[1], "--hidden") == 0) {
        const pid_t child = StartProgram(argv + 3);
        usleep(static_cast<useconds_t>(std::atof(argv[2]) * 1000));
        std::printf("hidden %d\n", static_cast<int>(child));
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--unfocus") == 0) {
        Display* display = XOpenDisplay(nullptr);
        if (!display)
            return 2;
        XSetInputFocus(display, None, RevertToNone, CurrentTime);
        XSync(display, False);
        XCloseDisplay(display);
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--focus") == 0) {
        Display* display = XOpenDisplay(nullptr);
        if (!display)
            return 2;
        const Window window = FindMapped(display, argv[2]);
        if (window)
            XSetInputFocus(display, window, RevertToParent, CurrentTime);
        XSync(display, False);
        XCloseDisplay(display);
        if (!window)
            std::fprintf(stderr, "no mapped window named %s\n", argv[2]);
        return window ? 0 : 1;
    }
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s NAME TIMEOUT_MS PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }
    const std::string wanted = argv[1];
    const double timeoutMs = std::atof(argv[2]);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no X display\n");
        return 2;
    }
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    const double started = NowMs();
    const pid_t child = StartProgram(argv + 3);
    pollfd wait{ConnectionNumber(display), POLLIN, 0};
    while (NowMs() - started < timeoutMs) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != MapNotify)
                continue;
            if (NameMatches(WindowName(display, event.xmap.window), wanted)) {
                std::printf("%.1f %d\n", NowMs() - started, static_cast<int>(child));
                return 0;
            }
        }
        poll(&wait, 1, 5);
    }
    std::printf("timeout %d\n", static_cast<int>(child));
    kill(child, SIGKILL);
    return 1;
}
