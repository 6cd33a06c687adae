// Starts a program and says how long it took until a top-level window with the given name was
// mapped on the X display, in milliseconds from just before the start; then leaves the program
// running and prints its process id.
//   bench_mapwait NAME TIMEOUT_MS PROGRAM [ARGS...]
// Output: "<milliseconds> <pid>", or "timeout <pid>" (the program is killed then).
//   bench_mapwait --unfocus
// Takes the input focus from every window, so that no program of a run blinks a text caret
// (a repaint every half second) while the others do not.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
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

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--unfocus") == 0) {
        Display* display = XOpenDisplay(nullptr);
        if (!display)
            return 2;
        XSetInputFocus(display, None, RevertToNone, CurrentTime);
        XSync(display, False);
        XCloseDisplay(display);
        return 0;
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
    const pid_t child = fork();
    if (child == 0) {
        setpgid(0, 0);
        execvp(argv[3], argv + 3);
        _exit(127);
    }
    pollfd wait{ConnectionNumber(display), POLLIN, 0};
    while (NowMs() - started < timeoutMs) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != MapNotify)
                continue;
            if (WindowName(display, event.xmap.window) == wanted) {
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
