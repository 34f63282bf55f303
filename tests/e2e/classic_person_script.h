// A person's remote script for the engine program's Classic game, started as the game select's launch starts
// it on the Tellus edition's splash: the steps of the script and the run itself.
#pragma once
#include <cstdint>
#include <string>

#include "tests/e2e/program_process.h"

namespace classic_person_script {

inline constexpr std::int64_t kTellusStartCash = 15000000;

// The seeds the clock dealt the scripted games from as their goes were written: the game is seeded from the
// clock as it loads, and how long the boot's notices of the save memory stay up moves that moment, so the
// runs name the seed of the games they were written for.
inline constexpr std::int32_t kLaunchedSeed = 101640;  // SetUpScript's and PlayLaunched's game
inline constexpr std::int32_t kTwoSeatsSeed = 102390;  // TwoSeatsFromTheBoot's game
[[nodiscard]] std::string SeedOption(std::int32_t seed);

// Waits `frames` with nothing held, then presses the buttons for two frames.
[[nodiscard]] std::string Step(int frames, const char* buttons);
// `count` such steps of the buttons, each after `frames`.
[[nodiscard]] std::string Presses(int count, int frames, const char* buttons);
// From the edition's splash to the game: the passport, the board, the seats and the intro.
[[nodiscard]] std::string FromTheSplash();
// The boot and the set-up, in frames of the simulated clock from the first frame, as the launch starts it.
[[nodiscard]] std::string SetUpScript();
// A scratch directory's path under the temporary directory, emptied.
[[nodiscard]] std::string SaveRoot(const char* name);
// Runs the program as the game select's launch starts it, with a scratch save root: the set-up, the
// tutorial's hints and the rolls for the order of play, then `then`.
[[nodiscard]] program_process::ProcessRun PlayLaunched(const char* name, const std::string& then, int maxFrames);
// Rests until the game's trace shows one of the texts (joined by '|'), for at most `frames`.
[[nodiscard]] std::string Until(int frames, const char* texts);
// The seeded game's first goes up to the person's accounts, Brindle Pier bought on the way.
[[nodiscard]] std::string ToTheFirstAccounts();
// From the accounts, the trade button closes them for the choice of a partner.
[[nodiscard]] std::string ToThePartnerChoice();
// The remote points at the screen there (from -1 to 1) for `frames`, then presses the buttons there.
[[nodiscard]] std::string PointAndPress(int frames, const char* x, const char* y, const char* buttons);
// The remote points there for `frames` with nothing held.
[[nodiscard]] std::string Point(int frames, const char* x, const char* y);
// Rests `frames`, then has the frame shown written as <name>.png.
[[nodiscard]] std::string Picture(int frames, const char* name);

// The pointer lights a front-end button by resting on it and lets go of it only on leaving it, so it goes off
// to a bare spot at the top and back before A presses the button there.
// `rest` is how long it rests there each time.
[[nodiscard]] std::string PointAtButton(const char* x, const char* y, int rest = 30);

// The boot's autosave warning and the ledger's notice on an empty save root, the notice answered
// `slowerAnswer` frames later than usual.
[[nodiscard]] std::string BootQuestions(int slowerAnswer = 0);
// After the boot's questions, from the title to the launched run's splash: the title's A, the game select's
// Tellus edition, which launches the program again, and the launched run's autosave warning.
[[nodiscard]] std::string TitleToTheLaunchedSplash();
// From the edition's splash to the player summary of a game of the person against one computer seat: the
// passport, the Tellus board, one remote, the two seats, the third seat's type stepped to "Empty Seat".
[[nodiscard]] std::string TwoSeatsToTheSummary();
// That set-up, then the summary's start and the intro.
[[nodiscard]] std::string TwoSeatsFromTheSplash();
// The boot's questions, then that set-up from the splash.
[[nodiscard]] std::string TwoSeatsFromTheBoot();
// That game from the boot to the person's first move: the hint on the board closed with the d-pad and A,
// the roll for the order of play and the OK of "threw highest and goes first", then the roll at its go.
[[nodiscard]] std::string TwoSeatsToThePersonsFirstMove();
// From the edition's splash to the summary's start of a game of four seats, the person's first: the
// passport, the Tellus board, one remote and one person, the four seats as they are offered.
[[nodiscard]] std::string FourSeatsFromTheSplash();
// Right after the summary's start: A in the intro, 13 frames in all, skips the rest of its tune so that the
// game loads, and takes its seed from the clock, on the frame the scripted goes were written for.
[[nodiscard]] std::string SkipTheIntroTune();
// A person who plays on: waits for the roll or a question of its go, then gives the question's second button
// (buy, next turn or roll again, roll in jail); a wait that runs out presses anyway, which closes a hint.
[[nodiscard]] std::string PlayOn();
// The same, waiting up to 1000 frames for its go: a wait that runs out presses during the computer seat's go,
// which can stop a long game.
[[nodiscard]] std::string PlayOnPatiently();
// From the summary's start button up to the house rules, whose OK button is lit: up three times to the first
// rule's minus, pressed twice (the least starting cash), down to the wage's minus, pressed twice (no wage),
// down twice to OK; back on the summary, right to start, A, the intro's tune skipped and the fly-by's Start.
[[nodiscard]] std::string LeastCashAndStart();
// One answer of the person's, once the trace shows what the game asks: B closes what B closes (the accounts a
// purchase it cannot pay opened) and opens the bankruptcy question on the accounts of a debt; RIGHT moves to
// the second button (buy, next turn, roll again, "Yes" to bankruptcy) and A presses it, or rolls the dice. A
// wait that runs out (a hint, a card, an auction's bid window) presses anyway, which closes or passes it.
[[nodiscard]] std::string AnswerToBankruptcy();
// The same answer to whatever the game puts to the person, once the trace shows it: besides those questions a
// hint, a card it drew, the order of play, its going to jail and a rent it pays, each of whose dialogs A
// closes. The wait outlasts a computer seat's go, so that no press falls into one (A there bids in its
// auction and changes the game), however long the presenter's moves take.
[[nodiscard]] std::string AnswerWhatIsAsked();

}  // namespace classic_person_script
