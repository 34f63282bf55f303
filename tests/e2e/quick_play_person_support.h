// What the end-to-end runs of a quick-play game with a person at remote 0 share: the person's remote driven
// pass by pass (tutorial hints read and answered, screens answered with the d-pad and A), dice and squares
// picked with the pointer through the board camera, and the mini-games played with the runner jumping.
#pragma once
#include <cstdint>
#include <string>

#include "foundation/maths/vector.h"
#include "platform/wpad/wpad_host.h"

namespace quick_play_person {

constexpr std::int32_t kPerson = 0;  // the person's seat and remote
constexpr int kMaxPasses = 16000;
constexpr int kPopupReadPasses = 30;  // a screen or hint is read this long before the remote answers it
constexpr int kPointerSettle = 10;    // frames the pointer rests on a target before A (the cursor is smoothed)

// One pass of the program with remote 0 giving the sample.
void RemotePass(const Host::Wpad::Sample& sample);
// One pass with the buttons held and the remote pointing off the screen.
void Buttons(std::uint16_t buttons);
// Plays remote 0's lines of a remote script to their end.
void Play(const std::string& script);
// The d-pad puts the screen in d-pad mode, which makes its first button current; A presses it.
void AnswerWithDpad();

// Where the remote points for the board camera's ray to pass through the world point. False when the point
// is behind the camera or off the screen.
[[nodiscard]] bool PointerAt(const cVector& world, float& x, float& y);

// A question or notice of the board waits for the remote (the reminder over a pick asks nothing).
[[nodiscard]] bool BoardQuestionUp();
[[nodiscard]] bool PersonPicksDie();
// The square pick has put its boxes out for the person (after the board's fade), some square is on offer and
// nothing else is asked.
[[nodiscard]] bool PersonPicksSquare();

enum class Press { kNotMade, kOnRegion, kOffRegion };

// The first offered die on the screen, pointed at and picked: whether A went down over it.
bool PickDie();
// A square the pick may choose and the person has not chosen in this pick yet, pointed at and picked. A
// square counts as chosen only when the press landed on its box.
Press PickSquare();
// Forgets the squares chosen once no square pick runs (a pick of several squares takes each one once).
void ForgetSquaresUnlessPicking();

// The running mini-game played through the manager: the screens answered with A, the person's runner
// jumping every few frames. True when it reached its results and the manager let it go.
bool PlayMiniGame();

// One pass of the board with the remote idle, or, once a screen that awaits the remote has been read for
// long enough (waiting counts the passes), its answer with the d-pad and A.
void BoardPass(int& waiting);

}  // namespace quick_play_person
