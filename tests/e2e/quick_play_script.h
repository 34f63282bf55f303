// A person's remote script for the engine program's quick-play game, started as the game select's launch of the
// richest game starts it, on that game's splash: the set-up walked with the d-pad and A, and the rounds played on
// from there.
#pragma once
#include <string>

namespace quick_play_script {

// From the richest game's splash to the board: the shortest mode, the mode's description, the passport offered to
// a new profile and closed, the Tellus board, one person, the four seats as they are offered (the person's and
// three computer seats), the summary's start, A through the intro's tune and A on the board's fly-by.
[[nodiscard]] std::string FromTheRichestSplash();
// From the program's first frame: the boot's two questions, then as above. A game's order of mini-games is
// drawn from the console's clock as its slot is made ready, not from the seed: the person answers the ledger's
// notice a little late, so that the seeded games the tests were written for start at their moment of the clock
// (their first mini-game Cell Breakout).
[[nodiscard]] std::string FromTheBoot();
// The first round, from the board's fly-by to the results of its mini-game: Start of the round's get-ready
// screen and the tutorial's hints answered with the d-pad and A, A pressed through the mini-game's screens, then
// the mini-game played out with the remote at rest, until the trace gives its places.
[[nodiscard]] std::string ToTheFirstResults();
// The person, picking last, waits for its remote's prompt, has the board kept as `quick_script_die_pick`,
// and points at the one die left on the board, and presses A there.
[[nodiscard]] std::string PickTheLastDie();
// A person who answers what comes up with the d-pad and A, `presses` times about five seconds apart: the
// hints over the counters dealt, the presenter's walk and the leaderboard's Continue.
[[nodiscard]] std::string AnswerOn(int presses);
// The person points in turn along the row where the dice are offered, going off the row and back before A at
// each place, so that when it is to pick, the first die still on offer is taken.
[[nodiscard]] std::string PickADie();
// One turn of a person who plays on: waits up to 300 frames for its remote's prompt or a hint, answers with the
// d-pad and A, then tries the dice as above. (The leaderboard, the get-ready screen and the mini-games' screens
// leave no trace of their own: the wait running out is the person looking up at them.)
[[nodiscard]] std::string AnswerOrPickADie();
// The person points at a square of the board (from -1 to 1 across and down the screen) and presses A there,
// going off to a bare spot and back first, as the pointer lights what it rests on.
[[nodiscard]] std::string PickSquare(const char* x, const char* y);

}  // namespace quick_play_script
