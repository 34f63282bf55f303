// Remote scripts of a person at remote 0 in a Classic game of `vantor`, started on the Tellus edition's
// splash as the game select's launch starts it: the steps of the script grammar, the boot's questions and the
// set-up of a game of the person against one computer seat.
#pragma once
#include <string>

namespace classic_person_script {

// Waits `frames` with nothing held, then presses the buttons for two frames.
[[nodiscard]] std::string Step(int frames, const char* buttons);
// Rests until the game's trace shows one of the texts (joined by '|'), for at most `frames`.
[[nodiscard]] std::string Until(int frames, const char* texts);
// Rests `frames`, then has the frame shown written as <name>.png.
[[nodiscard]] std::string Picture(int frames, const char* name);

// The boot's autosave warning and "Keep the ledger now?" on an empty save root, then the set-up from the
// splash: the Tellus board, one remote, the person's seat and a computer seat, the rest empty, and the intro.
[[nodiscard]] std::string TwoSeatsFromTheBoot();
// A person who plays on: waits for the roll or a question of its go, then gives the question's second button
// (buy, next turn or roll again, roll in jail); a wait that runs out presses anyway, which closes a hint.
[[nodiscard]] std::string PlayOn();

// A scratch folder under the temporary directory, named for the test and this process, emptied.
[[nodiscard]] std::string ScratchFolder(const char* name);

}  // namespace classic_person_script
