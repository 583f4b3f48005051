// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Starts a program on the current X display and reports, in milliseconds, when its window
// with the given title is first mapped, when it first shows painted content and when it is
// complete, and the program's peak resident memory once it has been asked to close. The
// program is not changed or instrumented: everything is watched from outside, through the X
// server.
// Complete is the first frame whose watched part (the whole window, or the rectangle given
// with --watch, in window pixels) looks as it does once the window has gone quiet: for a
// window that fills its values in after it is shown, the first frame that shows them.
// Usage: first_paint [--watch X,Y,W,H] <window title> <program> [args...]
// Prints: "<mapped ms> <painted ms> <peak RSS kB> <complete ms>"
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Long enough for a program run under valgrind.
constexpr double kTimeoutMs = 120000;
// Unchanged this long, the watched part counts as settled. Shorter than half of Qt's
// cursor blink (a focused edit's cursor first blinks 500 ms after it gets the focus), so a
// blink outside a watched rectangle cannot keep the window from going quiet.
constexpr double kQuietMs = 400;

struct Rectangle {
    int x = 0;
    int y = 0;
    int width = 0; // 0: the whole window
    int height = 0;
};

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

bool HasTitle(Display* display, Window window, const std::string& title) {
    char* name = nullptr;
    if (XFetchName(display, window, &name) == 0 || name == nullptr)
        return false;
    const bool same = title == name;
    XFree(name);
    return same;
}

// The screen starts black; a painted window has pixels that are not.
bool ShowsContent(Display* display, Window window) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) == 0 ||
        attributes.map_state != IsViewable)
        return false;
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return false;
    long lit = 0;
    for (int y = 0; y < attributes.height; y += 3)
        for (int x = 0; x < attributes.width; x += 3)
            lit += XGetPixel(image, x, y) != 0;
    XDestroyImage(image);
    // Most of the window, not just a frame line.
    return lit * 9 > static_cast<long>(attributes.width) * attributes.height / 2;
}

// The pixels of the watched part as they are now; empty when the window cannot be read.
std::vector<char> Snapshot(Display* display, Window window, const Rectangle& watched) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) == 0)
        return {};
    Rectangle part = watched;
    if (part.width == 0)
        part = {0, 0, attributes.width, attributes.height};
    XImage* image = XGetImage(display, window, part.x, part.y, static_cast<unsigned>(part.width),
                              static_cast<unsigned>(part.height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return {};
    std::vector<char> pixels(image->data,
                             image->data + static_cast<std::ptrdiff_t>(image->bytes_per_line) *
                                               image->height);
    XDestroyImage(image);
    return pixels;
}

void AskToClose(Display* display, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

} // namespace

int main(int argc, char* argv[]) {
    Rectangle watched;
    int first = 1;
    if (argc > 2 && std::strcmp(argv[1], "--watch") == 0) {
        if (std::sscanf(argv[2], "%d,%d,%d,%d", &watched.x, &watched.y, &watched.width,
                        &watched.height) != 4 ||
            watched.width <= 0 || watched.height <= 0) {
            std::fprintf(stderr, "--watch takes X,Y,W,H\n");
            return 2;
        }
        first = 3;
    }
    if (argc < first + 2) {
        std::fprintf(stderr, "usage: %s [--watch X,Y,W,H] <window title> <program> [args...]\n",
                     argv[0]);
        return 2;
    }
    const std::string title = argv[first];
    char** const command = argv + first + 1;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "cannot open the display\n");
        return 2;
    }
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(command[0], command);
        _exit(127);
    }

    Window window = 0;
    double mapped = -1;
    while (window == 0 && MillisecondsSince(start) < kTimeoutMs) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && HasTitle(display, event.xmap.window, title)) {
                window = event.xmap.window;
                mapped = MillisecondsSince(start);
            }
        }
        if (window == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    double painted = -1;
    while (window != 0 && MillisecondsSince(start) < kTimeoutMs) {
        if (ShowsContent(display, window)) {
            painted = MillisecondsSince(start);
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    // Watch until the watched part has not changed for kQuietMs; the frame it settled on
    // was first seen at `complete`.
    double complete = -1;
    if (painted >= 0) {
        std::vector<char> last = Snapshot(display, window, watched);
        complete = painted;
        double changed = MillisecondsSince(start);
        while (MillisecondsSince(start) - changed < kQuietMs &&
               MillisecondsSince(start) < kTimeoutMs) {
            std::this_thread::sleep_for(std::chrono::microseconds(500));
            std::vector<char> now = Snapshot(display, window, watched);
            if (now != last) {
                changed = MillisecondsSince(start);
                complete = changed;
                last = std::move(now);
            }
        }
    }
    if (window != 0) {
        AskToClose(display, window);
    } else {
        kill(child, SIGTERM);
    }

    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    XCloseDisplay(display);
    std::printf("%.1f %.1f %ld %.1f\n", mapped, painted, usage.ru_maxrss, complete);
    return window != 0 && painted >= 0 && complete >= 0 && WIFEXITED(status) &&
                   WEXITSTATUS(status) == 0
               ? 0
               : 1;
}
