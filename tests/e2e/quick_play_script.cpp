#include "tests/e2e/quick_play_script.h"

#include "tests/e2e/classic_person_script.h"

namespace quick_play_script {

using classic_person_script::Step;
using classic_person_script::Until;

std::string FromTheRichestSplash() {
    std::string script = Step(300, "A") +                     // the splash: play
                         Step(100, "A") +                     // the mode select's first mode, the shortest
                         Step(100, "A") +                     // its description: on to the board choice
                         Step(100, "A") + Step(100, "B") +    // a new profile is offered the passport only
                         Step(100, "LEFT") + Step(20, "A") +  // the carousel from its second board to the Tellus one
                         Step(100, "A");                      // one person
    for (int seat = 0; seat < 4; ++seat) {
        script += Step(100, "A");  // the person's seat, then the computer's as offered
    }
    return script + Step(100, "A") +  // the summary's start
           Step(100, "A") +           // the intro's tune
           Step(100, "A");            // the board's fly-by
}

std::string FromTheBoot() {
    constexpr int kLateAnswer = 77;
    return classic_person_script::BootQuestions(kLateAnswer) + FromTheRichestSplash();
}

std::string ToTheFirstResults() {
    // The get-ready screen's Start, the two hints of the first round, the throw's notice and the mini-game's
    // title and instructions each take the d-pad and A.
    return AnswerOn(6) + Until(2000, "MiniGame: Player 4, position");
}

std::string PickTheLastDie() {
    // The seeded game leaves the person the first die, left of the middle.
    return Until(2000, "playerprompt") + classic_person_script::Picture(30, "quick_script_die_pick") +
           classic_person_script::PointAtButton("-0.16", "-0.11");
}

std::string AnswerOn(const int presses) {
    std::string script;
    for (int press = 0; press < presses; ++press) {
        script += Step(100, "DOWN") + Step(5, "A");
    }
    return script;
}

std::string PickADie() {
    // The four dice lie across the middle of the screen, hidden under the deeds the last pick showed.
    std::string script;
    for (const char* const x : {"-0.6", "-0.45", "-0.3", "-0.15", "0", "0.15", "0.3", "0.45", "0.6"}) {
        script += classic_person_script::PointAtButton(x, "-0.11");
    }
    return script;
}

std::string AnswerOrPickADie() {
    return Until(300, "playerprompt|Hint") + "0 20 -\n" + Step(10, "DOWN") + Step(5, "A") + PickADie();
}

std::string PickSquare(const char* x, const char* y) {
    return classic_person_script::PointAtButton(x, y, 40) + classic_person_script::Point(20, x, y);
}

}  // namespace quick_play_script
