/*
 * Reads the options of the text game into a ClassicPlayOptions and refuses the first one it cannot
 * use, with the reason. The order of the reads matters: Seats sets the limit for NumPlayers, and
 * GameType decides whether QPGameMode may be given at all. The rules that forbid people and a
 * choice of seats in quick play come after these, when the mode is known. Fields whose option is
 * absent keep the caller's values, except live, which is set either way. The command line must
 * have been parsed before.
 */
#include "programs/play/play_options.h"

#include <strings.h>
#include <string_view>

#include "foundation/strings/whole_number.h"
#include "framework/commandline/command_line.h"
#include "framework/commandline/option_rules.h"

namespace Vant {

namespace {

using KRELL::Framework::CommandLine;

// An option's value as a whole number in a range; an option given without a value has none.
template <class Int>
bool PlayNumber(const char* text, Int low, Int high, Int& value) {
    // The null test has to come first, since a string_view must not be made from a null pointer.
    return text != nullptr && KRELL::ParseWholeNumber(std::string_view(text), low, high, value);
}

using KRELL::Framework::OptionRule;
using KRELL::Framework::OptionValue;

// The switches take no value; the others are read and refused below.
constexpr OptionRule kPlayOptions[] = {{"RandomNumberSeedRandom"},       {"RandomNumberSeed", OptionValue::Any},
                                       {"NumPlayers", OptionValue::Any}, {"Seats", OptionValue::Any},
                                       {"Levels", OptionValue::Any},     {"disc", OptionValue::Any},
                                       {"MaxSteps", OptionValue::Any},   {"GameType", OptionValue::Any},
                                       {"QPGameMode", OptionValue::Any}, {"live"}};

// Returns false in every case so that a refusal fits in one return statement; the reason is
// dropped if error is null.
bool PlayFail(std::string* error, const std::string& text) {
    if (error != nullptr) {
        *error = text;
    }
    return false;
}

// Takes the three words in any letter case. The level is left alone when none matches.
bool PlayLevel(std::string_view word, std::int32_t& level) {
    static constexpr std::string_view kNames[3] = {"easy", "medium", "hard"};
    for (std::int32_t i = 0; i < 3; ++i) {
        // With equal lengths the loop below cannot run past the end of the name, and a word such
        // as "easyx" is ruled out.
        if (word.size() == kNames[i].size()) {
            bool same = true;
            for (std::size_t c = 0; c < word.size(); ++c) {
                // Setting bit 0x20 turns an ASCII capital into its small letter: 'E' is 0x45 and
                // becomes 0x65, 'e'. Small letters have the bit already.
                same = same && (word[c] | 0x20) == kNames[i][c];
            }
            if (same) {
                // Levels count from 1, so "easy" at index 0 gives 1 and "hard" gives 3.
                level = i + 1;
                return true;
            }
        }
    }
    return false;
}

}  // namespace

bool ReadClassicPlayOptions(ClassicPlayOptions& options, std::string* error) {
    if (const std::string unknown = KRELL::Framework::CheckOptions(CommandLine::GetSingleton(), kPlayOptions);
        !unknown.empty()) {
        return PlayFail(error, unknown);
    }
    const char* value = nullptr;
    // Read before the named seed, which clears the flag again: with both options given, the named
    // seed wins.
    if (CommandLine::FindOption("RandomNumberSeedRandom")) {
        options.randomSeed = true;
    }
    // A seed given by name replaces the random one.
    if (CommandLine::FindOption("RandomNumberSeed", &value)) {
        if (!PlayNumber<std::int32_t>(value, INT32_MIN, INT32_MAX, options.seed)) {
            return PlayFail(error, "RandomNumberSeed needs a whole number");
        }
        options.randomSeed = false;
    }
    // Assigned and not merely switched on, so a true that the caller passed in does not survive
    // when the option is absent.
    options.live = CommandLine::FindOption("live");
    // Has to be read before NumPlayers, whose upper limit it is: with Seats=3, a NumPlayers of 4
    // is refused.
    if (CommandLine::FindOption("Seats", &value) &&
        !PlayNumber<std::int32_t>(value, 2, ClassicPlayOptions::kMaxSeats, options.seats)) {
        return PlayFail(error, "Seats needs a number from 2 to 4");
    }
    // People take the first seats: as many as there are seats at most.
    if (CommandLine::FindOption("NumPlayers", &value) &&
        !PlayNumber<std::int32_t>(value, 0, options.seats, options.humans)) {
        return PlayFail(
            error, "NumPlayers needs a number from 0 to " + std::to_string(options.seats) + ", the number of seats");
    }
    // The list may be shorter than the table, and seats it does not reach keep their level:
    // "easy,hard" over the defaults gives 1, 3, 2, 2. Its length is held against kMaxSeats and not
    // against Seats.
    if (CommandLine::FindOption("Levels", &value)) {
        if (value == nullptr) {
            return PlayFail(error, "Levels needs a list such as easy,medium,hard");
        }
        std::string_view list(value);
        std::int32_t seat = 0;
        while (true) {
            const std::size_t comma = list.find(',');
            const std::string_view word = list.substr(0, comma);
            // The seat is tested before levels[seat] is passed on, so a fifth word is refused
            // without touching memory past the array.
            if (seat == ClassicPlayOptions::kMaxSeats || !PlayLevel(word, options.levels[seat])) {
                return PlayFail(error, "Levels: give at most four of easy, medium and hard, separated by commas");
            }
            ++seat;
            // The last word has no comma after it. Going on would cut npos + 1 characters, which
            // wraps to 0, and read the same word again.
            if (comma == std::string_view::npos) {
                break;
            }
            list.remove_prefix(comma + 1);
        }
    }
    if (CommandLine::FindOption("disc", &value)) {
        if (value == nullptr || *value == 0) {
            return PlayFail(error, "disc needs a directory");
        }
        options.disc = value;
    }
    // The rule set, by the game's own option names.
    bool quickPlay = false;
    // Only noted here; the mode itself is settled below. Without the option the game is Classic,
    // and so it is with an explicit "Classic".
    if (CommandLine::FindOption("GameType", &value)) {
        if (value != nullptr && strcasecmp(value, "QuickPlay") == 0) {
            quickPlay = true;
        } else if (value == nullptr || strcasecmp(value, "Classic") != 0) {
            return PlayFail(error, "GameType needs Classic or QuickPlay");
        }
    }
    if (CommandLine::FindOption("QPGameMode", &value)) {
        constexpr const char* kModes[3] = {"SuperQuick", "Fast", "Richest"};
        std::int32_t mode = -1;
        // With a null value the loop does not run, so mode stays -1 and is refused like an unknown
        // name. Otherwise a match stores its index, "Fast" giving 1, and later names that differ
        // leave it alone.
        for (std::int32_t m = 0; m < 3 && value != nullptr; ++m) {
            mode = strcasecmp(value, kModes[m]) == 0 ? m : mode;
        }
        // The name is judged before the game type, so a misspelt mode is reported as such even
        // without GameType=QuickPlay.
        if (mode < 0) {
            return PlayFail(error, "QPGameMode needs SuperQuick, Fast or Richest");
        }
        if (!quickPlay) {
            return PlayFail(error, "QPGameMode is for GameType=QuickPlay");
        }
        options.quickPlayMode = mode;
    } else if (quickPlay) {
        options.quickPlayMode = 2;  // the game's own default mode
    }
    // It is the count that matters here, so NumPlayers=0 is accepted in quick play.
    if (options.quickPlayMode >= 0 && options.humans > 0) {
        return PlayFail(error, "quick-play games are played by computer seats only here: leave out NumPlayers");
    }
    // Here the mere presence of the option is refused: even Seats=4, the number such a game has,
    // is turned down.
    if (options.quickPlayMode >= 0 && CommandLine::FindOption("Seats")) {
        return PlayFail(error, "a quick-play game always has four seats: leave out Seats");
    }
    // The range starts at 1, so 0 cannot be used to ask for a game without a limit.
    if (CommandLine::FindOption("MaxSteps", &value) &&
        !PlayNumber<std::int64_t>(value, 1, INT64_MAX, options.maxSteps)) {
        return PlayFail(error, "MaxSteps needs a positive whole number");
    }
    return true;
}

}  // namespace Vant
