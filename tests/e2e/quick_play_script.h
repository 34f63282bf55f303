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
// The first round, from the board's fly-by to the results of its mini-game: Start of the round's get-ready
// screen and the tutorial's hints answered with the d-pad and A, A pressed through the mini-game's screens, then
// the mini-game played out with the remote at rest, until the trace gives its places.
[[nodiscard]] std::string ToTheFirstResults();
// The person, picking last, waits for its remote's prompt and points at the one die left on the
// board, and presses A there.
[[nodiscard]] std::string PickTheLastDie();
// A person who answers what comes up with the d-pad and A, `presses` times about five seconds apart: the
// hints over the counters dealt, the presenter's walk and the leaderboard's Continue.
[[nodiscard]] std::string AnswerOn(int presses);

}  // namespace quick_play_script
