// A script of remotes for the mini-game program: what each human's remote does, step after step, one
// simulation step a frame. One line is one step of one remote:
//
//   <remote> <frames> <buttons> [<x> <y> <z> | shake <g> | point <x> <y>]
//
// remote 0 to 3; frames 1 to 100000; buttons "-" for none or names joined by '+' (A B 1 2 PLUS MINUS HOME
// UP DOWN LEFT RIGHT Z C); then the remote's acceleration in g (-8 to 8; resting, 0 0 1, when left out),
// or "shake g": swung to and fro, x at +g and -g on alternate frames, or "point x y": resting and pointing
// at the screen, x and y from -1 to 1 across it (-1 -1 the top left corner). Without "point" the remote
// points off the screen. '#' starts a comment. Each remote plays its own lines in order; after its last
// one it rests with no button held.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/wpad/wpad_host.h"

namespace Vant {

class RemoteScript {
public:
    static constexpr std::int32_t kRemotes = 4;
    static constexpr std::int64_t kMaxFrames = 100000;  // of one line
    static constexpr std::size_t kMaxLines = 100000;
    static constexpr float kMaxAcceleration = 8.0f;

    struct Step {
        std::int64_t frames = 0;
        std::uint16_t buttons = 0;
        float acc[3] = {0.0f, 0.0f, 1.0f};
        bool shake = false;
        bool point = false;
        float pos[2] = {0.0f, 0.0f};  // where it points, when it does
    };

    // False, with the line and the reason in *error, for text that is not a script; nothing is kept then.
    bool Parse(std::string_view text, std::string* error);

    [[nodiscard]] bool Uses(std::int32_t remote) const;
    // The sample of the remote for the next frame; the remote's script moves on by one frame.
    [[nodiscard]] Host::Wpad::Sample Next(std::int32_t remote);
    // Every remote has played all its steps.
    [[nodiscard]] bool Done() const;

private:
    struct Track {
        std::vector<Step> steps;
        std::size_t step = 0;
        std::int64_t frame = 0;  // within the step
        std::int64_t played = 0;
    };
    Track mTracks[kRemotes];
};

}  // namespace Vant
