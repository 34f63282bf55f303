// A script of remotes for the mini-game program: what each human's remote does, step after step, one
// simulation step a frame. One line is one step of one remote:
//
//   <remote> <frames> <buttons> [<x> <y> <z> | shake <g> | pointer <x> <y>]
//   <remote> <frames> until <text>
//   <remote> <frames> picture <name>
//
// remote 0 to 3; frames 1 to 100000; buttons "-" for none or names joined by '+' (A B 1 2 PLUS MINUS HOME
// UP DOWN LEFT RIGHT Z C); then the remote's acceleration in g (-8 to 8; resting, 0 0 1, when left out),
// or "shake g": swung to and fro, x at +g and -g on alternate frames, or "pointer x y": the remote points
// at the screen there, -1 to 1 from the left and top edges to the right and bottom ones. A step without
// "pointer" points off the screen, where a pointer stays as it was. An "until" step rests with no button
// held until the game's trace has shown the text (the rest of the line; "a|b" for either of two) since the
// step began, for at most its frames: a person waits for a question to come up before answering it, whatever the
// machine's pace. A "picture" step rests for its frames and then has the frame shown written as <name>.png
// (letters, digits, '_' and '-', at most 64) among the run's pictures: taken after an until step, it shows
// a screen however many frames the game took to reach it (only `vantor` writes them, given -frames).
// '#' starts a comment. Each remote plays its own lines in order; after its last one it rests with no
// button held.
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
    static constexpr std::size_t kMaxPictureName = 64;

    struct Step {
        std::int64_t frames = 0;
        std::uint16_t buttons = 0;
        float acc[3] = {0.0f, 0.0f, 1.0f};
        bool shake = false;
        bool pointing = false;
        float pointer[2] = {0.0f, 0.0f};
        std::string until;    // the text an until step waits for; empty for other steps
        std::string picture;  // the name a picture step writes the frame under; empty for other steps
        std::size_t line = 0;
    };

    // An until step that ran out of frames without hearing its text: the script's line and the text.
    struct Unheard {
        std::int32_t remote = 0;
        std::size_t line = 0;
        std::string text;
    };

    // False, with the line and the reason in *error, for text that is not a script; nothing is kept then.
    bool Parse(std::string_view text, std::string* error);

    [[nodiscard]] bool Uses(std::int32_t remote) const;
    // The sample of the remote for the next frame; the remote's script moves on by one frame.
    [[nodiscard]] Host::Wpad::Sample Next(std::int32_t remote);
    // Trace the game showed since the last frame, for the until steps under way.
    void Hear(std::string_view text);
    // The until steps that gave up since the last call.
    [[nodiscard]] std::vector<Unheard> TakeUnheard();
    // The names of the pictures the steps that ended since the last call ask for.
    [[nodiscard]] std::vector<std::string> TakePictures();
    // Where each remote stands, "<step>.<frame>" for each remote joined by ',', and back again: a launched
    // run carries on from there, as frames alone do not say how long its waits took. False for a position
    // that is not this script's.
    [[nodiscard]] std::string Position() const;
    bool Seek(std::string_view position);
    // Every remote has played all its steps.
    [[nodiscard]] bool Done() const;

private:
    struct Track {
        std::vector<Step> steps;
        std::size_t step = 0;
        std::int64_t frame = 0;  // within the step
        std::int64_t played = 0;
        std::string heard;  // the trace an until step has seen so far, cut to what a match may still need
    };
    Track mTracks[kRemotes];
    std::vector<Unheard> mUnheard;
    std::vector<std::string> mPictures;
};

}  // namespace Vant
