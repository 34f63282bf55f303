#include "tests/e2e/classic_person_script.h"

#include <unistd.h>

#include <filesystem>

#include "tests/e2e/program_paths.h"

namespace classic_person_script {

// Waits `frames` with nothing held, then presses the buttons for two frames.
std::string Step(const int frames, const char* buttons) {
    return "0 " + std::to_string(frames) + " -\n0 2 " + buttons + "\n";
}

// From the edition's splash to the game: the passport, the board, the seats and the intro.
// `count` presses of the buttons, each after `frames`.
std::string Presses(const int count, const int frames, const char* buttons) {
    std::string script;
    for (int i = 0; i < count; ++i) {
        script += Step(frames, buttons);
    }
    return script;
}

std::string FromTheSplash() {
    return Step(300, "A") +                     // the splash: play
           Step(100, "A") +                     // a new profile is offered the passport only
           Step(100, "B") +                     // back from the passport
           Step(100, "LEFT") + Step(20, "A") +  // the carousel from its second board to the Tellus one
           Step(100, "A") +                     // one remote
           Step(100, "A") +                     // one person
           Step(100, "A") + Step(100, "A") + Step(100, "A") + Step(100, "A") +  // the four seats
           Step(189, "A") + SkipTheIntroTune();                                 // the summary's start, the intro
}

// The boot and the set-up, in frames of the simulated clock from the first frame, as the launch starts it.
std::string SetUpScript() {
    return BootQuestions() + FromTheSplash();
}

std::string SeedOption(const std::int32_t seed) {
    return "-RandomNumberSeed=" + std::to_string(seed);
}

std::string SaveRoot(const char* name) {
    const std::filesystem::path save =
        std::filesystem::temp_directory_path() / (std::string(name) + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(save);
    return save.string();
}

// Runs the program as the game select's launch starts it, on the Tellus edition's splash, with a scratch save
// root: the set-up, the tutorial's hints and the rolls for the order of play, then `then`.
program_process::ProcessRun PlayLaunched(const char* name, const std::string& then, const int maxFrames) {
    const std::string save = SaveRoot(name);
    std::string script = SetUpScript();
    for (int i = 0; i < 8; ++i) {
        script += Step(58, "A");
    }
    program_process::ProcessRun run =
        program_process::RunProcess({program_paths::Vantor(), "-NoFMV", "-saveroot=" + save, "-edition=tellus",
                                     SeedOption(kLaunchedSeed), "-MaxFrames=" + std::to_string(maxFrames)},
                                    script + then, 600);
    std::filesystem::remove_all(save);
    return run;
}

// Rests until the game's trace shows one of the texts (joined by '|'), for at most `frames`.
std::string Until(const int frames, const char* texts) {
    return "0 " + std::to_string(frames) + " until " + texts + "\n";
}

// The seeded game's first goes up to the person's accounts, each press made once the trace shows its screen:
// the person's roll for the order of play (if the presses of the set-up left it), its roll at its go,
// Brindle Pier bought by the question's second button, and the accounts opened by the first button of the
// question at the end of the go, A answering the ledger's hint once it shows. A wait that runs out presses
// anyway.
std::string ToTheFirstAccounts() {
    return Until(600, "Press A to roll dice|Player 2 starts a go|Player 3 starts a go|Player 4 starts a go") +
           Step(10, "A") + Until(4000, "Player 1 starts a go") + Until(300, "Press A to roll dice") + Step(10, "A") +
           Until(2000, "Do you want to buy") + Step(15, "RIGHT") + Step(10, "A") +
           Until(2000, "Accounts or next turn?|Accounts or roll again?") + Step(60, "A") + Until(1500, "Hint 36") +
           Step(60, "A") + Until(1500, "Started New accounts");
}

// From the accounts, the trade button (right of the back button) closes them for the choice of a partner.
std::string ToThePartnerChoice() {
    return Step(200, "RIGHT") + Step(20, "A") + Until(600, "Tile selected -2");
}

// The remote points at the screen there (from -1 to 1) for `frames`, then presses the buttons there.
std::string PointAndPress(const int frames, const char* x, const char* y, const char* buttons) {
    const std::string at = std::string(" pointer ") + x + " " + y + "\n";
    return "0 " + std::to_string(frames) + " -" + at + "0 2 " + buttons + at;
}

// The remote points there for `frames` with nothing held.
std::string Point(const int frames, const char* x, const char* y) {
    return "0 " + std::to_string(frames) + " - pointer " + x + " " + y + "\n";
}
std::string Picture(const int frames, const char* name) {
    return "0 " + std::to_string(frames) + " picture " + name + "\n";
}

std::string PointAtButton(const char* x, const char* y, const int rest) {
    return Point(rest, x, y) + Point(10, "0", "-0.95") + Point(rest, x, y) + "0 2 A pointer " + x + " " + y + "\n";
}

std::string BootQuestions(const int slowerAnswer) {
    return Step(300, "DOWN") + Step(10, "A") +                // the autosave warning
           Step(200 + slowerAnswer, "DOWN") + Step(10, "A");  // the ledger's notice on an empty save root
}

std::string TitleToTheLaunchedSplash() {
    return Step(300, "A") +                    // the title
           Step(200, "A") +                    // the game select: the Tellus edition
           Step(600, "DOWN") + Step(10, "A");  // the launched run's autosave warning
}

std::string TwoSeatsToTheSummary() {
    return Step(300, "A") + Step(100, "A") + Step(100, "B") +  // the splash, the passport and back
           Step(100, "LEFT") + Step(20, "A") +                 // the Tellus board
           Step(100, "A") + Step(100, "A") +                   // one remote, one person
           Step(100, "A") + Step(100, "A") +                   // the person's seat, the computer's
           Step(100, "UP") + Step(20, "UP") + Step(20, "A") + Step(20, "A") + Step(20, "A") +  // an empty seat
           Step(50, "DOWN") + Step(20, "DOWN") + Step(20, "RIGHT") + Step(20, "A");            // the summary
}

std::string TwoSeatsFromTheSplash() {
    // Start; the intro; Start on the board's fly-by, 100 frames after the summary's start.
    return TwoSeatsToTheSummary() + Step(100, "A") + SkipTheIntroTune() + Step(87, "A");
}

std::string FourSeatsFromTheSplash() {
    return Step(300, "A") + Step(100, "A") + Step(100, "B") +                   // the splash, the passport and back
           Step(100, "LEFT") + Step(20, "A") +                                  // the Tellus board
           Step(100, "A") + Step(100, "A") +                                    // one remote, one person
           Step(100, "A") + Step(100, "A") + Step(100, "A") + Step(100, "A") +  // the four seats
           Step(189, "A");                                                      // the summary's start
}

std::string TwoSeatsFromTheBoot() {
    return BootQuestions() + TwoSeatsFromTheSplash();
}

std::string TwoSeatsToThePersonsFirstMove() {
    return TwoSeatsFromTheBoot() + Until(600, "Hint 38 shows") + Step(20, "RIGHT") + Step(10, "A") +
           Until(300, "Press A to roll dice") + Step(10, "A") + Step(250, "RIGHT") + Step(10, "A") +
           Until(600, "Player 1 starts a go") + Until(300, "Press A to roll dice") + Step(10, "A") +
           Until(600, "Player 1 moved to");
}

// The game is seeded from the clock as it loads, once the intro's tune has played out or been skipped. The
// scripted games load 12 frames after the summary's start, a second and a half before the tune's end: A
// there skips the rest (the press is read a frame later).
std::string SkipTheIntroTune() {
    return "0 11 -\n0 1 A\n0 1 -\n";
}

namespace {
constexpr const char* kPersonsPrompts = "Press A to roll dice|Accounts or|Do you want to buy|leave jail?";
}  // namespace

std::string PlayOn() {
    return Until(200, kPersonsPrompts) + Step(15, "RIGHT") + Step(10, "A");
}

std::string PlayOnPatiently() {
    return Until(1000, kPersonsPrompts) + Step(15, "RIGHT") + Step(10, "A");
}

std::string LeastCashAndStart() {
    return Step(189, "UP") + Step(20, "A") +                                                    // the house rules
           Step(100, "UP") + Step(20, "UP") + Step(20, "UP") + Step(20, "A") + Step(20, "A") +  // cash
           Step(20, "DOWN") + Step(20, "A") + Step(20, "A") +                                   // wage
           Step(20, "DOWN") + Step(20, "DOWN") + Step(20, "A") +                                // OK
           Step(100, "RIGHT") + Step(20, "A") + SkipTheIntroTune() + Step(87, "A");
}

namespace {
constexpr const char* kQuestionsToBankruptcy =
    "Press A to roll dice|Accounts or|Do you want to buy|leave jail?|Started New accounts|Declare bankruptcy?";
}  // namespace

std::string AnswerToBankruptcy() {
    return Until(300, kQuestionsToBankruptcy) + Step(15, "B") + Step(15, "RIGHT") + Step(10, "A");
}

std::string AnswerWhatIsAsked() {
    return Until(2000, (std::string(kQuestionsToBankruptcy) +
                        "|Hint|Player 1 drew|goes first.|Player 1 is in jail|Player 1 pays")
                           .c_str()) +
           Step(15, "B") + Step(15, "RIGHT") + Step(10, "A");
}

}  // namespace classic_person_script
