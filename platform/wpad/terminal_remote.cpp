/*
 * Plays a remote from the terminal on a background thread. Start saves the terminal's settings,
 * switches it to unbuffered input and launches Loop, which reads bytes, has the parser turn them
 * into events and passes these to Apply. Apply notes times and the pointer position, and Current
 * builds a sample from them about every 10 ms. Stop joins the thread and then restores the
 * terminal. ReadScript is separate and serves input that is not a terminal.
 */
#include "platform/wpad/terminal_remote.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

#include "platform/wpad/terminal_keys.h"
#include "platform/wpad/wpad_host.h"

namespace terminal_remote {

using Clock = std::chrono::steady_clock;

// Auto-repeat arrives about every 30 to 50 ms once it starts, and after about 500 ms at first: a key
// counts as held this long after its last byte, so a single press lasts a few frames.
constexpr auto kHold = std::chrono::milliseconds(120);
constexpr auto kShake = std::chrono::milliseconds(250);
constexpr auto kSamplePeriod = std::chrono::milliseconds(10);
// 2.5 squared is 6.25.
constexpr float kShakeG = 2.5f;  // a shake's squared length is well above the dice's 4.0
// Mode 1003 reports all mouse movement and 1006 selects the SGR form that the parser reads; h
// turns a mode on and l turns it off.
constexpr char kMouseOn[] = "\x1b[?1003h\x1b[?1006h";
constexpr char kMouseOff[] = "\x1b[?1003l\x1b[?1006l";

struct Running {
    std::mutex lock;
    std::thread thread;
    std::atomic<bool> stop{false};
    bool running = false;
    termios saved{};
    int chan = 0;
    Clock::time_point pressed[16] = {};  // last byte of each button
    Clock::time_point shake = {};
    float pos[2] = {0.0f, 0.0f};
    bool pointer = false;
};

// Never destroyed, so a thread still running at exit keeps valid state, and the destructor of a
// joinable std::thread, which would end the program with an error, is not run.
Running& R() {
    static Running* const r = new Running;
    return *r;
}

void Apply(const Host::Wpad::TerminalEvent& e, Clock::time_point now) {
    using Kind = Host::Wpad::TerminalEvent::Kind;
    Running& r = R();
    switch (e.kind) {
        case Kind::Buttons:
            for (int bit = 0; bit < 16; ++bit) {
                if ((e.buttons & (1u << bit)) != 0) {
                    r.pressed[bit] = now;
                }
            }
            break;
        case Kind::Shake:
            r.shake = now;
            break;
        case Kind::Pointer: {
            winsize size{};
            // The size is asked for at each report, so a resized window is followed. If it is
            // unknown or zero, the old position stays and nothing is divided by zero.
            if (ioctl(STDIN_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
                // Cells count from 1, so taking off 0.5 gives the cell's centre. In 80 columns,
                // column 1 gives -0.9875 and column 80 gives 0.9875.
                r.pos[0] = (static_cast<float>(e.column) - 0.5f) / size.ws_col * 2.0f - 1.0f;
                r.pos[1] = (static_cast<float>(e.row) - 0.5f) / size.ws_row * 2.0f - 1.0f;
                r.pointer = true;
            }
            break;
        }
        case Kind::None:
            break;
    }
}

Host::Wpad::Sample Current(Clock::time_point now) {
    Running& r = R();
    Host::Wpad::Sample s;
    for (int bit = 0; bit < 16; ++bit) {
        // The zero time stands for never pressed. It needs its own test because the steady clock
        // may itself have started only moments ago.
        if (r.pressed[bit] != Clock::time_point{} && now - r.pressed[bit] < kHold) {
            s.buttons = static_cast<std::uint16_t>(s.buttons | (1u << bit));
        }
    }
    if (r.shake != Clock::time_point{} && now - r.shake < kShake) {
        // Back and forth every sample, as a hand shaking dice would.
        const bool forth = (std::chrono::duration_cast<std::chrono::milliseconds>(now - r.shake).count() / 10) % 2 == 0;
        s.acc[0] = forth ? kShakeG : -kShakeG;
    }
    s.pos[0] = r.pos[0];
    s.pos[1] = r.pos[1];
    // Once a first report has come the pointer stays valid.
    s.dpdValid = r.pointer ? 2 : 0;
    return s;
}

void Loop() {
    Running& r = R();
    // Lives outside the loop so that an escape sequence cut in two by a read is still put
    // together.
    Host::Wpad::TerminalKeyParser parser;
    auto next = Clock::now();
    while (!r.stop) {
        pollfd in{STDIN_FILENO, POLLIN, 0};
        // The 5 ms limit lets the loop go on sampling and notice stop when no key arrives.
        if (poll(&in, 1, 5) > 0 && (in.revents & POLLIN) != 0) {
            unsigned char bytes[256];
            const ssize_t n = read(STDIN_FILENO, bytes, sizeof(bytes));
            const auto now = Clock::now();
            std::lock_guard guard(r.lock);
            // A failed read gives -1 and an empty one 0; neither enters this loop.
            for (ssize_t i = 0; i < n; ++i) {
                Apply(parser.Feed(bytes[i]), now);
            }
        }
        const auto now = Clock::now();
        if (now >= next) {
            // Counted from now and not from the last due time, so a delay is not followed by a
            // burst of samples.
            next = now + kSamplePeriod;
            Host::Wpad::Sample sample;
            {
                std::lock_guard guard(r.lock);
                sample = Current(now);
            }
            // Called with the lock released, as the sample is a copy.
            Host::Wpad::PushSample(r.chan, sample);
        }
    }
}

}  // namespace terminal_remote

namespace Host::Wpad {

bool TerminalRemote::Start(int chan) {
    terminal_remote::Running& r = terminal_remote::R();
    if (r.running || isatty(STDIN_FILENO) == 0 || tcgetattr(STDIN_FILENO, &r.saved) != 0) {
        return false;
    }
    termios raw = r.saved;
    // Without ICANON bytes arrive at once and not line by line; without ECHO they are not printed.
    // ISIG is untouched, so Ctrl-C still interrupts.
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    // With VMIN and VTIME both 0, read returns at once even when nothing is waiting.
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) {
        return false;
    }
    if (isatty(STDOUT_FILENO) != 0) {
        std::fputs(terminal_remote::kMouseOn, stdout);
        std::fflush(stdout);
    }
    r.chan = chan;
    r.stop = false;
    r.running = true;
    // Comes before the thread starts, so the remote is connected before its first sample.
    Connect(chan, WPAD_DEV_CORE);
    r.thread = std::thread(terminal_remote::Loop);
    return true;
}

void TerminalRemote::Stop() {
    terminal_remote::Running& r = terminal_remote::R();
    if (!r.running) {
        return;
    }
    r.stop = true;
    // The thread must be finished before the terminal is restored, as it reads with the raw
    // settings.
    r.thread.join();
    r.running = false;
    if (isatty(STDOUT_FILENO) != 0) {
        std::fputs(terminal_remote::kMouseOff, stdout);
        std::fflush(stdout);
    }
    tcsetattr(STDIN_FILENO, TCSANOW, &r.saved);
}

bool TerminalRemote::IsRunning() {
    return terminal_remote::R().running;
}

bool TerminalRemote::ReadScript(std::string& out, std::size_t max) {
    if (isatty(STDIN_FILENO) != 0) {
        return false;
    }
    out.clear();
    char bytes[4096];
    while (true) {
        const ssize_t n = read(STDIN_FILENO, bytes, sizeof(bytes));
        if (n < 0) {
            return false;
        }
        if (n == 0) {
            return true;
        }
        // Checked before appending, so out never exceeds max. After a failure it may hold the
        // first part of the script, so it counts only when the result is true.
        if (out.size() + static_cast<std::size_t>(n) > max) {
            return false;
        }
        out.append(bytes, static_cast<std::size_t>(n));
    }
}

}  // namespace Host::Wpad
