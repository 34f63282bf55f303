/*
 * Reads a script of remote input and plays it back one sample a frame. Parse sorts the lines into
 * a separate list of steps for each remote, and Next walks one remote's list by a frame per call,
 * so the remotes run side by side and do not wait for each other. Hear feeds console output to the
 * tracks that stand on an until step, and Next acts on what was heard. Position and Seek carry the
 * place in the script over to another run of the same script.
 */
#include "programs/play/remote_script.h"

#include <charconv>
#include <cmath>
#include <system_error>
#include <utility>

#include "foundation/strings/text_lines.h"
#include "foundation/strings/whole_number.h"

namespace Vant {

namespace {

struct ButtonName {
    std::string_view name;
    std::uint16_t bit;
};
// Names match exactly, capitals included.
constexpr ButtonName kButtons[] = {
    {"A", WPAD_BUTTON_A},       {"B", WPAD_BUTTON_B},         {"1", WPAD_BUTTON_1},         {"2", WPAD_BUTTON_2},
    {"PLUS", WPAD_BUTTON_PLUS}, {"MINUS", WPAD_BUTTON_MINUS}, {"HOME", WPAD_BUTTON_HOME},   {"UP", WPAD_BUTTON_UP},
    {"DOWN", WPAD_BUTTON_DOWN}, {"LEFT", WPAD_BUTTON_LEFT},   {"RIGHT", WPAD_BUTTON_RIGHT}, {"Z", WPAD_BUTTON_Z},
    {"C", WPAD_BUTTON_C}};

// Takes names joined by '+', or a lone "-" for none. "A+DOWN" is cut at the plus into "A", then
// "DOWN", whose missing plus ends the loop. An empty name, as in "A+" or "A++B", is not in the
// table and fails. On failure the output may hold the names read so far.
bool ParseButtons(std::string_view text, std::uint16_t& buttons) {
    buttons = 0;
    if (text == "-") {
        return true;
    }
    while (true) {
        const std::size_t plus = text.find('+');
        const std::string_view name = text.substr(0, plus);
        bool known = false;
        for (const ButtonName& button : kButtons) {
            if (button.name == name) {
                buttons = static_cast<std::uint16_t>(buttons | button.bit);
                known = true;
            }
        }
        if (!known) {
            return false;
        }
        if (plus == std::string_view::npos) {
            return true;
        }
        text.remove_prefix(plus + 1);
    }
}

// A finite number no further from 0 than limit.
bool ParseScriptNumber(std::string_view text, const float limit, float& value) {
    // The whole word must be the number, so "1.5g" fails on its leftover letter. The finite check
    // is needed because from_chars also accepts "inf" and "nan". The output is written only on
    // success.
    float parsed = 0.0f;
    const char* const end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, parsed);
    if (text.empty() || result.ec != std::errc() || result.ptr != end || !std::isfinite(parsed) ||
        std::fabs(parsed) > limit) {
        return false;
    }
    value = parsed;
    return true;
}

// Whether the trace holds one of the texts an until step waits for ("a|b" waits for either).
bool HeardOneOf(const std::string& heard, std::string_view until) {
    while (true) {
        const std::size_t bar = until.find('|');
        const std::string_view one = until.substr(0, bar);
        // An empty alternative is skipped, since find would report it in any text: "a|" waits for
        // "a" alone.
        if (!one.empty() && heard.find(one) != std::string::npos) {
            return true;
        }
        if (bar == std::string_view::npos) {
            return false;
        }
        until.remove_prefix(bar + 1);
    }
}

// A picture's name is a plain file name: no folder, no dot, nothing a shell or a file system reads apart.
bool IsPictureName(const std::string_view name) {
    // The ranges are spelled out so that the result does not depend on the locale: "title-1"
    // passes, "title.1" fails on its dot.
    if (name.empty() || name.size() > RemoteScript::kMaxPictureName) {
        return false;
    }
    for (const char c : name) {
        const bool plain =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!plain) {
            return false;
        }
    }
    return true;
}

// Returns false so that a caller can report and leave in one statement; a null error drops the
// message.
bool Fail(std::string* error, std::size_t line, const std::string& why) {
    if (error != nullptr) {
        *error = "remote script line " + std::to_string(line) + ": " + why;
    }
    return false;
}

}  // namespace

// Fills local tracks and moves them in only at the end, so a script that fails leaves the one
// already held, and its position, untouched.
bool RemoteScript::Parse(std::string_view text, std::string* error) {
    Track tracks[kRemotes];
    std::size_t number = 0;
    std::size_t steps = 0;
    while (!text.empty()) {
        // Counts blank and comment lines too, so that a reported number matches the script as
        // written; the step limit counts only lines with words.
        ++number;
        const std::size_t newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        // The comment is cut off before anything else is read, so an until text cannot contain
        // '#'.
        line = line.substr(0, line.find('#'));
        const std::vector<std::string_view> words = KRELL::SplitWords(line);
        if (words.empty()) {
            continue;
        }
        if (++steps > kMaxLines) {
            return Fail(error, number, "more than " + std::to_string(kMaxLines) + " steps");
        }
        // Handled before the word count is checked, because the text waited for may have any
        // number of words.
        if (words.size() >= 3 && words[2] == "until") {
            std::int32_t remote = 0;
            Step step;
            step.line = number;
            if (words.size() < 4 || !KRELL::ParseWholeNumber(words[0], 0, kRemotes - 1, remote) ||
                !KRELL::ParseWholeNumber(words[1], std::int64_t{1}, kMaxFrames, step.frames)) {
                return Fail(
                    error, number,
                    "want <remote> <frames> until <text>, remote 0 to 3 and frames 1 to " + std::to_string(kMaxFrames));
            }
            const std::string_view& last = words.back();
            // Spans from the start of the fourth word to the end of the last, in the line itself,
            // so spaces between words stay as written while those at the end are dropped. This
            // relies on the words being views into the line.
            step.until.assign(words[3].data(), static_cast<std::size_t>(last.data() + last.size() - words[3].data()));
            tracks[remote].steps.push_back(std::move(step));
            continue;
        }
        if (words.size() >= 3 && words[2] == "picture") {
            std::int32_t remote = 0;
            Step step;
            step.line = number;
            if (words.size() != 4 || !KRELL::ParseWholeNumber(words[0], 0, kRemotes - 1, remote) ||
                !KRELL::ParseWholeNumber(words[1], std::int64_t{1}, kMaxFrames, step.frames) ||
                !IsPictureName(words[3])) {
                return Fail(error, number,
                            "want <remote> <frames> picture <name>, remote 0 to 3, frames 1 to " +
                                std::to_string(kMaxFrames) + " and a name of at most " +
                                std::to_string(kMaxPictureName) + " letters, digits, '_' or '-'");
            }
            step.picture = std::string(words[3]);
            tracks[remote].steps.push_back(std::move(step));
            continue;
        }
        // Three words are buttons alone, five add a shake, six add a pointer or an acceleration.
        // Four words are left only to the until and picture forms above.
        if (words.size() != 3 && words.size() != 5 && words.size() != 6) {
            return Fail(error, number,
                        "want <remote> <frames> <buttons> [<x> <y> <z> | shake <g> | pointer <x> <y>] or <remote> "
                        "<frames> until <text>");
        }
        std::int32_t remote = 0;
        Step step;
        step.line = number;
        if (!KRELL::ParseWholeNumber(words[0], 0, kRemotes - 1, remote)) {
            return Fail(error, number, "the remote is 0 to 3, not \"" + std::string(words[0]) + "\"");
        }
        if (!KRELL::ParseWholeNumber(words[1], std::int64_t{1}, kMaxFrames, step.frames)) {
            return Fail(
                error, number,
                "the frames are 1 to " + std::to_string(kMaxFrames) + ", not \"" + std::string(words[1]) + "\"");
        }
        if (!ParseButtons(words[2], step.buttons)) {
            return Fail(error, number, "unknown buttons \"" + std::string(words[2]) + "\"");
        }
        // Asked before the three-number form, which has six words as well.
        if (words.size() == 6 && words[3] == "pointer") {
            step.pointing = true;
            if (!ParseScriptNumber(words[4], 1.0f, step.pointer[0]) ||
                !ParseScriptNumber(words[5], 1.0f, step.pointer[1])) {
                return Fail(error, number, "want \"pointer <x> <y>\" with x and y from -1 to 1");
            }
        } else if (words.size() == 5) {
            step.shake = words[3] == "shake";
            if (!step.shake || !ParseScriptNumber(words[4], RemoteScript::kMaxAcceleration, step.acc[0])) {
                return Fail(error, number, "want \"shake <g>\" with g from -8 to 8");
            }
            // A shake moves along the first axis only, so the third is cleared instead of keeping
            // the step's default.
            step.acc[2] = 0.0f;
        } else if (words.size() == 6) {
            for (int axis = 0; axis < 3; ++axis) {
                if (!ParseScriptNumber(words[3 + axis], kMaxAcceleration, step.acc[axis])) {
                    return Fail(error, number, "the acceleration is three numbers from -8 to 8 (g)");
                }
            }
        }
        tracks[remote].steps.push_back(step);
    }
    // Replaces whole tracks, so play starts again from the first step of each remote.
    for (std::int32_t r = 0; r < kRemotes; ++r) {
        mTracks[r] = std::move(tracks[r]);
    }
    return true;
}

bool RemoteScript::Uses(std::int32_t remote) const {
    return remote >= 0 && remote < kRemotes && !mTracks[remote].steps.empty();
}

// Each call uses up one frame of that remote's track, so it must be called once a frame. An
// unknown remote, or one whose steps are over, gets a resting sample.
Host::Wpad::Sample RemoteScript::Next(std::int32_t remote) {
    Host::Wpad::Sample sample;
    sample.dpdValid = 0;  // pointing off the screen: only buttons and motion play
    if (remote < 0 || remote >= kRemotes) {
        return sample;
    }
    Track& track = mTracks[remote];
    if (track.step >= track.steps.size()) {
        return sample;
    }
    const Step& step = track.steps[track.step];
    if (!step.until.empty()) {
        ++track.played;
        const bool heard = HeardOneOf(track.heard, step.until);
        // The frame is counted only when nothing was heard. With a limit of 3, two calls wait and
        // the third gives up and notes the step as unheard. Either way this call still returns a
        // resting sample, and the next step begins with the next call.
        if (!heard && ++track.frame < step.frames) {
            return sample;
        }
        if (!heard) {
            mUnheard.push_back({remote, step.line, step.until});
        }
        // Cleared so that the next until step cannot be met by output from before it began.
        track.heard.clear();
        track.frame = 0;
        ++track.step;
        return sample;
    }
    sample.buttons = step.buttons;
    for (int axis = 0; axis < 3; ++axis) {
        sample.acc[axis] = step.acc[axis];
    }
    if (step.pointing) {
        sample.dpdValid = 2;
        sample.pos[0] = step.pointer[0];
        sample.pos[1] = step.pointer[1];
    }
    // The sign follows the frames of the whole track, not of the step, so two shake steps in a row
    // keep alternating: from frame 4 on, "shake 2" gives 2, -2, 2.
    if (step.shake && (track.played & 1) != 0) {
        sample.acc[0] = -sample.acc[0];
    }
    ++track.played;
    // Counted before the test, so a step of one frame ends in the call that starts it. A picture
    // is asked for on the last frame of its step: with 10 frames, in the tenth call.
    if (++track.frame >= step.frames) {
        if (!step.picture.empty()) {
            mPictures.push_back(step.picture);
        }
        track.frame = 0;
        ++track.step;
    }
    return sample;
}

// Only tracks standing on an until step listen; output that arrives before the step is reached is
// not kept for it.
void RemoteScript::Hear(const std::string_view text) {
    for (Track& track : mTracks) {
        if (track.step >= track.steps.size() || track.steps[track.step].until.empty()) {
            continue;
        }
        const std::string& until = track.steps[track.step].until;
        // Once a text was heard the trace is left alone, so that later output cannot push the
        // match out before Next sees it.
        if (HeardOneOf(track.heard, until)) {
            continue;
        }
        track.heard += text;
        // Only a match across the next piece needs what came before it, no longer than the whole texts.
        if (!HeardOneOf(track.heard, until) && track.heard.size() >= until.size()) {
            // Keeps one character less than the whole until text, enough to complete a match split
            // between two pieces. With "READY" and a trace of "xxxxREAD", 8 - 4 = 4 characters go
            // and "READ" stays, so a following "Y" still matches.
            track.heard.erase(0, track.heard.size() - (until.size() - 1));
        }
    }
}

// Hands the list over and leaves it empty, so each step that gave up is reported once.
std::vector<RemoteScript::Unheard> RemoteScript::TakeUnheard() {
    return std::exchange(mUnheard, {});
}

std::vector<std::string> RemoteScript::TakePictures() {
    return std::exchange(mPictures, {});
}

// Writes step and frame for each remote, as in "2.15,0.0,0.0,0.0" for a first remote 15 frames
// into its third step. The text heard so far is not part of it.
std::string RemoteScript::Position() const {
    std::string position;
    for (const Track& track : mTracks) {
        position += (position.empty() ? "" : ",") + std::to_string(track.step) + "." + std::to_string(track.frame);
    }
    return position;
}

// Needs the same script parsed beforehand, since the numbers are checked against its steps.
// Nothing is changed until all the remotes' entries have been read.
bool RemoteScript::Seek(std::string_view position) {
    std::size_t at[kRemotes] = {};
    std::int64_t frame[kRemotes] = {};
    for (std::int32_t r = 0; r < kRemotes; ++r) {
        const std::size_t comma = position.find(',');
        // A comma must follow every entry but the last, so too few or too many entries both fail.
        if ((comma == std::string_view::npos) != (r == kRemotes - 1)) {
            return false;
        }
        const std::string_view one = position.substr(0, comma);
        const std::size_t dot = one.find('.');
        const std::vector<Step>& steps = mTracks[r].steps;
        // The step may equal the number of steps, which means the track is over, and then only
        // frame 0 is accepted. Otherwise the frame lies within the step: a step of 10 frames takes
        // 0 to 9.
        if (dot == std::string_view::npos ||
            !KRELL::ParseWholeNumber(one.substr(0, dot), std::size_t{0}, steps.size(), at[r]) ||
            !KRELL::ParseWholeNumber(one.substr(dot + 1), std::int64_t{0},
                                     at[r] < steps.size() ? steps[at[r]].frames - 1 : 0, frame[r])) {
            return false;
        }
        position.remove_prefix(comma == std::string_view::npos ? position.size() : comma + 1);
    }
    for (std::int32_t r = 0; r < kRemotes; ++r) {
        Track& track = mTracks[r];
        track.step = at[r];
        track.frame = frame[r];
        track.heard.clear();
        // Rebuilt from the script: for steps of 10 and 5 frames, an entry of "2.3" gives 3 + 10 +
        // 5 = 18.
        track.played = frame[r];
        for (std::size_t s = 0; s < at[r]; ++s) {
            track.played += track.steps[s].frames;
        }
    }
    return true;
}

// A remote without steps counts as finished, so an empty script is done from the start.
bool RemoteScript::Done() const {
    for (const Track& track : mTracks) {
        if (track.step < track.steps.size()) {
            return false;
        }
    }
    return true;
}

}  // namespace Vant
