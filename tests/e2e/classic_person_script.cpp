#include "tests/e2e/classic_person_script.h"

#include <unistd.h>

#include <filesystem>

namespace classic_person_script {

std::string Step(const int frames, const char* buttons) {
    return "0 " + std::to_string(frames) + " -\n0 2 " + buttons + "\n";
}

std::string Until(const int frames, const char* texts) {
    return "0 " + std::to_string(frames) + " until " + texts + "\n";
}

std::string Picture(const int frames, const char* name) {
    return "0 " + std::to_string(frames) + " picture " + name + "\n";
}

std::string TwoSeatsFromTheBoot() {
    return Step(300, "DOWN") + Step(10, "A") +                 // the autosave warning
           Step(200, "DOWN") + Step(10, "A") +                 // "Keep the ledger now?" on an empty save root
           Step(300, "A") + Step(100, "A") + Step(100, "B") +  // the splash, the passport and back
           Step(100, "LEFT") + Step(20, "A") +                 // the Tellus board
           Step(100, "A") + Step(100, "A") +                   // one remote, one person
           Step(100, "A") + Step(100, "A") +                   // the person's seat, the computer's
           Step(100, "UP") + Step(20, "UP") + Step(20, "A") + Step(20, "A") + Step(20, "A") +  // an empty seat
           Step(50, "DOWN") + Step(20, "DOWN") + Step(20, "RIGHT") + Step(20, "A") +           // next: the summary
           Step(100, "A") + Step(100, "A");                                                    // start; the intro
}

std::string PlayOn() {
    return Until(200, "Press A to roll dice|Accounts or|Do you want to buy|leave jail?") + Step(15, "RIGHT") +
           Step(10, "A");
}

std::string ScratchFolder(const char* name) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / (std::string(name) + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    return folder.string();
}

}  // namespace classic_person_script
