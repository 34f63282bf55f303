// Live play on a virtual X display: the programs open their window, take keys and the mouse through
// the X server, show the frames the rasteriser writes, and power off when the window is closed. Each
// case starts an Xvfb of its own and is skipped, saying why, where none can start. Every wait is
// bounded, so a slow machine fails a case rather than hanging it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/gx/png_image.h"
#include "platform/vi/live_timing.h"
#include "platform/vi/live_video.h"
#include "platform/wpad/kpad.h"
#include "platform/wpad/live_remotes.h"
#include "platform/wpad/wpad_host.h"
#include "tests/e2e/program_paths.h"
#include "tests/support/test_directory.h"

extern char** environ;

namespace live_play_test {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Polls until ready() holds or the limit passes.
bool WaitUntil(const std::function<bool()>& ready, std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    while (!ready()) {
        if (Clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

// This process's environment with some variables replaced (an empty value removes one).
std::vector<std::string> Environment(const std::vector<std::pair<std::string, std::string>>& changes) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        if (std::none_of(changes.begin(), changes.end(), [&](const auto& c) { return c.first == name; })) {
            env.push_back(entry);
        }
    }
    for (const auto& [name, value] : changes) {
        if (!value.empty()) {
            env.push_back(name + "=" + value);
        }
    }
    return env;
}

class Child {
public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() { Stop(); }

    // Starts the program with its output in files; extraFd, when given, becomes the child's fd 3.
    bool Start(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& out,
               const std::string& err, int extraFd = -1) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (extraFd >= 0) {
            posix_spawn_file_actions_adddup2(&actions, extraFd, 3);
        }
        std::vector<char*> argv;
        for (const std::string& a : args) {
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (const std::string& e : env) {
            envp.push_back(const_cast<char*>(e.c_str()));
        }
        envp.push_back(nullptr);
        const int result = posix_spawn(&mPid, args[0].c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (result != 0) {
            mPid = -1;
        }
        return result == 0;
    }
    // The exit status once the child has ended within the limit (128 + n for a signal n).
    std::optional<int> Wait(std::chrono::milliseconds limit) {
        if (mStatus) {
            return mStatus;
        }
        if (mPid <= 0) {
            return std::nullopt;
        }
        WaitUntil(
            [&] {
                int status = 0;
                if (waitpid(mPid, &status, WNOHANG) == mPid) {
                    mStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                    mPid = -1;
                }
                return mStatus.has_value();
            },
            limit);
        return mStatus;
    }
    [[nodiscard]] bool Running() { return mPid > 0 && !Wait(0ms); }
    void Stop() {
        if (mPid <= 0) {
            return;
        }
        kill(mPid, SIGTERM);
        if (!Wait(5s)) {
            kill(mPid, SIGKILL);
            static_cast<void>(Wait(5s));
        }
    }

private:
    pid_t mPid = -1;
    std::optional<int> mStatus;
};

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A runnable program on the PATH, or empty.
std::string Find(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const std::string candidate = dir + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return {};
}

class LivePlayTest : public testing::Test {
protected:
    void SetUp() override {
        directory = test_directory::Fresh("live");
        xdotool = Find("xdotool");
        const std::string xvfb = Find("Xvfb");
        if (xvfb.empty() || xdotool.empty()) {
            GTEST_SKIP() << "Xvfb or xdotool is not installed (scripts/install-deps.sh installs them)";
        }
        // Xvfb picks a free display itself and writes its number to fd 3 once it accepts clients.
        int fds[2];
        ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
        const bool started =
            server.Start({xvfb, "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"},
                         Environment({}), (directory / "xvfb.out").string(), (directory / "xvfb.err").string(), fds[1]);
        close(fds[1]);
        std::string number;
        pollfd in{fds[0], POLLIN, 0};
        char c = 0;
        while (started && poll(&in, 1, 20000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') {
            number += c;
        }
        close(fds[0]);
        if (number.empty()) {
            GTEST_SKIP() << "Xvfb cannot start: " << ReadText(directory / "xvfb.err");
        }
        display = ":" + number;
        x = XOpenDisplay(display.c_str());
        if (x == nullptr) {
            GTEST_SKIP() << "Xvfb started on " << display << " but does not accept clients";
        }
    }
    void TearDown() override {
        if (x != nullptr) {
            XCloseDisplay(x);
        }
        server.Stop();
        std::filesystem::remove_all(directory);
    }

    [[nodiscard]] std::vector<std::string> DisplayEnvironment() const {
        return Environment(
            {{"DISPLAY", display}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", "x11"}, {"SDL_AUDIODRIVER", "dummy"}});
    }
    // Runs xdotool with the arguments; its output, or nothing when it fails or overruns.
    std::optional<std::string> Xdotool(const std::vector<std::string>& args) {
        std::vector<std::string> all{xdotool};
        all.insert(all.end(), args.begin(), args.end());
        Child tool;
        const std::filesystem::path out = directory / "xdotool.out";
        if (!tool.Start(all, DisplayEnvironment(), out.string(), (directory / "xdotool.err").string())) {
            return std::nullopt;
        }
        const std::optional<int> status = tool.Wait(10s);
        if (status != 0) {
            return std::nullopt;
        }
        return ReadText(out);
    }
    // Gives the window the keyboard. Retried: a window just shown may not take the focus yet on a busy
    // machine.
    bool Focus(Window window) {
        return WaitUntil([&] { return Xdotool({"windowfocus", std::to_string(window)}).has_value(); }, 30s);
    }
    // The game's window when one is shown, else 0.
    Window FindWindow() {
        const std::optional<std::string> ids = Xdotool({"search", "--onlyvisible", "--name", "^Vantor$"});
        if (!ids || ids->empty() || std::isdigit(static_cast<unsigned char>((*ids)[0])) == 0) {
            return 0;
        }
        return static_cast<Window>(std::strtoul(ids->c_str(), nullptr, 10));
    }
    // The program's window, once it is shown; 0 when the program ends or the limit passes first.
    Window WaitForWindow(Child& program, std::chrono::milliseconds limit) {
        Window found = 0;
        WaitUntil(
            [&] {
                found = FindWindow();
                return found != 0 || !program.Running();
            },
            limit);
        return found;
    }
    // Asks the window to close, as a window manager's close button does.
    void CloseWindow(Window window) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = window;
        e.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(x, window, False, NoEventMask, &e);
        XFlush(x);
    }
    // What the X server shows in the window.
    std::optional<Host::GXPicture> Screenshot(Window window) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(x, window, &attributes) == 0) {
            return std::nullopt;
        }
        XImage* image = XGetImage(x, window, 0, 0, static_cast<unsigned>(attributes.width),
                                  static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
        if (image == nullptr) {
            return std::nullopt;
        }
        Host::GXPicture shot;
        shot.width = static_cast<std::uint32_t>(attributes.width);
        shot.height = static_cast<std::uint32_t>(attributes.height);
        shot.rgba.resize(static_cast<std::size_t>(shot.width) * shot.height * 4);
        const auto channel = [](unsigned long pixel, unsigned long mask) {
            const int shift = __builtin_ctzl(mask);
            return static_cast<std::uint8_t>(((pixel & mask) >> shift) * 255 / (mask >> shift));
        };
        for (std::uint32_t row = 0; row < shot.height; ++row) {
            for (std::uint32_t col = 0; col < shot.width; ++col) {
                const unsigned long pixel = XGetPixel(image, static_cast<int>(col), static_cast<int>(row));
                std::uint8_t* p = &shot.rgba[(static_cast<std::size_t>(row) * shot.width + col) * 4];
                p[0] = channel(pixel, image->red_mask);
                p[1] = channel(pixel, image->green_mask);
                p[2] = channel(pixel, image->blue_mask);
                p[3] = 255;
            }
        }
        XDestroyImage(image);
        return shot;
    }

    std::filesystem::path directory;
    std::string xdotool;
    std::string display;
    Child server;
    Display* x = nullptr;
};

// Pixels of the window's picture area that differ from the picture scaled into it by nearest
// neighbour, allowing the scaler to round a row or column the other way; pixels outside the area
// must be black. Counting stops once rows have found `enough`.
std::size_t Mismatches(const Host::GXPicture& shot, const Host::GXPicture& picture, std::size_t enough = SIZE_MAX) {
    const Host::LiveVideo::Rect area =
        Host::LiveVideo::FitPicture(static_cast<int>(shot.width), static_cast<int>(shot.height), false);
    std::size_t bad = 0;
    for (std::uint32_t y = 0; y < shot.height && bad < enough; ++y) {
        for (std::uint32_t x = 0; x < shot.width; ++x) {
            const Host::GXRgba s = shot.At(x, y);
            const int ax = static_cast<int>(x) - area.x;
            const int ay = static_cast<int>(y) - area.y;
            if (ax < 0 || ay < 0 || ax >= area.w || ay >= area.h) {
                bad += (s.r | s.g | s.b) != 0 ? 1 : 0;
                continue;
            }
            const int px = static_cast<int>((ax * 2 + 1) * static_cast<long>(picture.width) / (2 * area.w));
            const int py = static_cast<int>((ay * 2 + 1) * static_cast<long>(picture.height) / (2 * area.h));
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy) {
                for (int dx = -1; dx <= 1 && !near; ++dx) {
                    const int qx = std::clamp(px + dx, 0, static_cast<int>(picture.width) - 1);
                    const int qy = std::clamp(py + dy, 0, static_cast<int>(picture.height) - 1);
                    const Host::GXRgba p = picture.At(static_cast<std::uint32_t>(qx), static_cast<std::uint32_t>(qy));
                    near = std::abs(p.r - s.r) <= 2 && std::abs(p.g - s.g) <= 2 && std::abs(p.b - s.b) <= 2;
                }
            }
            bad += near ? 0 : 1;
        }
    }
    return bad;
}

// Whether a picture has something drawn in it: no one colour covers 99% of it, as a blank or a flat
// fill does.
bool ShowsSomething(const Host::GXPicture& picture) {
    std::unordered_map<std::uint32_t, std::size_t> counts;
    std::size_t most = 0;
    for (std::size_t i = 0; i + 3 < picture.rgba.size(); i += 4) {
        std::uint32_t colour = 0;
        std::memcpy(&colour, &picture.rgba[i], 3);
        most = std::max(most, ++counts[colour]);
    }
    const std::size_t pixels = picture.rgba.size() / 4;
    return pixels > 0 && most * 100 < pixels * 99;
}

// The newest frames looked at for the one the window shows: the window may lag a few behind the files.
constexpr std::size_t kNewestFrames = 8;

std::vector<std::filesystem::path> Frames(const std::filesystem::path& directory) {
    std::vector<std::filesystem::path> frames;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
        if (entry.path().extension() == ".png") {
            frames.push_back(entry.path());
        }
    }
    std::sort(frames.begin(), frames.end());
    return frames;
}

TEST_F(LivePlayTest, TheWindowShowsTheFramesTheRasteriserWritesAndClosingItPowersOff) {
    const std::filesystem::path frames = directory / "frames";
    Child game;
    ASSERT_TRUE(game.Start(
        {program_paths::Vantor(), "-live", "-frames=" + frames.string(), "-saveroot=" + (directory / "save").string()},
        DisplayEnvironment(), (directory / "out.txt").string(), (directory / "err.txt").string()));
    const Window window = WaitForWindow(game, 60s);
    ASSERT_NE(window, 0u) << ReadText(directory / "err.txt");

    // The window shows the newest picture at each retrace. It is watched until it shows a picture that has
    // something of the scene in it and is one of the last the program wrote; a slow machine only takes
    // longer to get there.
    struct Written {
        Host::GXPicture picture;
        bool drawn = false;
    };
    std::map<std::filesystem::path, Written> newest;  // read once each
    std::size_t best = SIZE_MAX;
    bool drawn = false;
    const bool shown = WaitUntil(
        [&] {
            const std::optional<Host::GXPicture> shot = Screenshot(window);
            if (!shot || shot->width != 640 || shot->height != 480 || !game.Running()) {
                return true;  // checked below
            }
            const std::vector<std::filesystem::path> written = Frames(frames);
            if (written.empty()) {
                return false;
            }
            const std::size_t first = written.size() > kNewestFrames ? written.size() - kNewestFrames : 0;
            std::erase_if(newest, [&](const auto& entry) { return entry.first < written[first]; });
            for (std::size_t i = written.size(); i-- > first;) {
                auto [at, added] = newest.try_emplace(written[i]);
                if (added) {
                    if (!Host::ReadPng(written[i].string(), at->second.picture)) {
                        newest.erase(at);  // still being written: read at the next look
                        continue;
                    }
                    at->second.drawn = ShowsSomething(at->second.picture);
                }
                if (!at->second.drawn) {
                    continue;
                }
                drawn = true;
                best = std::min(best, Mismatches(*shot, at->second.picture, best));
                if (best == 0) {
                    return true;
                }
            }
            return false;
        },
        180s);
    ASSERT_TRUE(shown) << "the window never showed a frame the program wrote with something drawn in it; "
                       << (drawn ? "the closest differs in " + std::to_string(best) + " pixels"
                                 : std::string("every frame written was one flat colour"));
    ASSERT_TRUE(game.Running()) << ReadText(directory / "err.txt");
    const std::optional<Host::GXPicture> last = Screenshot(window);
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(last->width, 640u);
    EXPECT_EQ(last->height, 480u);
    EXPECT_EQ(best, 0u);

    CloseWindow(window);
    EXPECT_EQ(game.Wait(60s), std::optional<int>(0)) << ReadText(directory / "err.txt");
    EXPECT_NE(ReadText(directory / "err.txt").find("OSShutdownSystem"), std::string::npos);
}

TEST_F(LivePlayTest, KeysTypedInTheWindowPlayAHumanSeat) {
    Child game;
    ASSERT_TRUE(game.Start({program_paths::Classic(), "-live", "-NumPlayers=1", "-RandomNumberSeed=7"},
                           DisplayEnvironment(), (directory / "out.txt").string(), (directory / "err.txt").string()));
    const Window window = WaitForWindow(game, 60s);
    ASSERT_NE(window, 0u) << ReadText(directory / "err.txt");
    // The seat waits at its prompt until A is pressed; then its dice roll.
    const auto transcript = [&] { return ReadText(directory / "out.txt"); };
    ASSERT_TRUE(WaitUntil([&] { return transcript().find("Roll the dice.") != std::string::npos; }, 60s))
        << transcript() << ReadText(directory / "err.txt");
    EXPECT_EQ(transcript().find("Die 1 roll:"), std::string::npos);
    ASSERT_TRUE(Focus(window)) << ReadText(directory / "xdotool.err");
    EXPECT_TRUE(WaitUntil(
        [&] {
            static_cast<void>(Xdotool({"key", "a"}));
            return transcript().find("Die 1 roll:") != std::string::npos;
        },
        30s))
        << transcript();
    CloseWindow(window);
    EXPECT_EQ(game.Wait(60s), std::optional<int>(0)) << ReadText(directory / "err.txt");
    const std::string text = transcript();
    EXPECT_LT(text.find("Roll the dice."), text.find("Die 1 roll:"));
}

TEST_F(LivePlayTest, TheMouseAndKeysThroughTheXServerReachRemoteZero) {
    setenv("DISPLAY", display.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    std::string error;
    ASSERT_TRUE(Host::LiveVideo::Open(&error)) << error;
    Host::Wpad::Reset();
    ASSERT_TRUE(Host::Wpad::StartLiveRemotes());
    Window window = 0;
    WaitUntil(
        [&] {
            Host::LiveVideo::Pump();
            window = FindWindow();
            return window != 0;
        },
        20s);
    ASSERT_NE(window, 0u);

    // The middle of the picture's top-left quarter: (-0.5, -0.5) across the screen.
    KPADStatus latest{};
    const bool seen = WaitUntil(
        [&] {
            static_cast<void>(Xdotool({"mousemove", "--window", std::to_string(window), "160", "120"}));
            Host::LiveVideo::Pump();
            KPADStatus status[16]{};
            const std::int32_t n = KPADRead(0, status, 16);
            if (n > 0) {
                latest = status[0];
            }
            return n > 0 && latest.dpd_valid_fg >= 2;
        },
        20s);
    EXPECT_TRUE(seen);
    EXPECT_NEAR(latest.pos.x, -0.5f, 0.01f);
    EXPECT_NEAR(latest.pos.y, -0.5f, 0.01f);

    // A key typed with the window focused holds its button for a sample.
    ASSERT_TRUE(Focus(window)) << ReadText(directory / "xdotool.err");
    const bool pressed = WaitUntil(
        [&] {
            static_cast<void>(Xdotool({"key", "b"}));
            Host::LiveVideo::Pump();
            KPADStatus status[16]{};
            const std::int32_t n = KPADRead(0, status, 16);
            return std::any_of(status, status + std::max(n, 0),
                               [](const KPADStatus& s) { return (s.hold & WPAD_BUTTON_B) != 0; });
        },
        20s);
    EXPECT_TRUE(pressed);

    Host::Wpad::StopLiveRemotes();
    Host::LiveVideo::Close();
    Host::Wpad::Reset();
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("DISPLAY");
}

// No Xvfb here: the live option without a display, with the window system's driver asked for by name and
// with SDL left to choose (it would fall back to a driver that shows nothing).
TEST(LivePlay, WithoutADisplayTheLiveOptionSaysSoAndFails) {
    const std::filesystem::path directory = test_directory::Fresh("nodisplay");
    for (const char* driver : {"x11", ""}) {
        const std::vector<std::string> programs[] = {
            {program_paths::Vantor(), "-live", "-saveroot=" + (directory / "save").string()},
            {program_paths::Classic(), "-live", "-NumPlayers=1"}};
        for (const std::vector<std::string>& program : programs) {
            Child game;
            ASSERT_TRUE(game.Start(program,
                                   Environment({{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", driver}}),
                                   (directory / "out.txt").string(), (directory / "err.txt").string()));
            EXPECT_EQ(game.Wait(60s), std::optional<int>(1)) << program[0] << ", SDL_VIDEODRIVER=" << driver;
            EXPECT_NE(ReadText(directory / "err.txt").find("-live needs a display"), std::string::npos)
                << ReadText(directory / "err.txt");
        }
    }
    std::filesystem::remove_all(directory);
}

}  // namespace live_play_test
