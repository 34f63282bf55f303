/*
 * Turns the parsed command line into a MiniGameOptions, or into one sentence saying why it cannot.
 * ReadMiniGameOptions first holds the command line against the table of known options, then reads
 * the values one by one and stops at the first it must refuse. Players is read before Humans and
 * Wealth, whose limits depend on it. An option that is not given leaves its field as the caller
 * passed it, and after a refusal the fields read so far stay changed. The command line has to be
 * parsed before any of this is called.
 */
#include "programs/play/minigame_options.h"

#include <strings.h>

#include "foundation/strings/whole_number.h"
#include "framework/commandline/command_line.h"
#include "framework/commandline/option_rules.h"
#include "game/minigames/framework/minigame_names.h"
#include "platform/ax/ax_output.h"

namespace Vant {

namespace {

using KRELL::Framework::CommandLine;

using KRELL::Framework::OptionRule;
using KRELL::Framework::OptionValue;

// Each is read and refused below.
constexpr OptionRule kOptions[] = {
    {"Game", OptionValue::Any},   {"Players", OptionValue::Any},          {"Humans", OptionValue::Any},
    {"Wealth", OptionValue::Any}, {"RandomNumberSeed", OptionValue::Any}, {"disc", OptionValue::Any},
    {"frames", OptionValue::Any}, {"frameevery", OptionValue::Any},       {"MaxFrames", OptionValue::Any},
    {"sound", OptionValue::Any}};

// The result is false in every case, so a caller can set the reason and refuse in one return
// statement. A null error drops the text.
bool Fail(std::string* error, const std::string& text) {
    if (error != nullptr) {
        *error = text;
    }
    return false;
}

// A comma-separated list of at most `most` whole numbers in a range.
template <class Int>
bool NumberList(std::string_view list, Int low, Int high, std::int32_t most, Int* values, std::int32_t& count) {
    // For "0,2" the first pass reads "0" and cuts two characters, the second reads "2", finds no
    // comma and ends with count 2. After a refusal, values may already hold the items read before
    // it.
    count = 0;
    while (true) {
        const std::size_t comma = list.find(',');
        // The count is tested first, because values[most] would lie past the room the caller gave:
        // with most 2, "0,1,1" is refused on its third pass before anything is written.
        if (count == most || !KRELL::ParseWholeNumber(list.substr(0, comma), low, high, values[count])) {
            return false;
        }
        ++count;
        // This has to come before the cut below: npos + 1 wraps to 0, so nothing would be removed
        // and the last item would be read again.
        if (comma == std::string_view::npos) {
            return true;
        }
        list.remove_prefix(comma + 1);
    }
}

}  // namespace

// Flags from players upwards are not counted, even when they are set.
std::int32_t MiniGameOptions::HumanCount() const {
    std::int32_t count = 0;
    for (std::int32_t p = 0; p < players; ++p) {
        count += humans[p] ? 1 : 0;
    }
    return count;
}

const char* MiniGameName(eMiniGame game) {
    return MiniGameIdName(game);
}

// A number is tried before the names, and it is read into a local, so game changes only when the
// text is accepted.
bool MiniGameFromText(std::string_view text, eMiniGame& game) {
    std::int32_t number = 0;
    if (KRELL::ParseWholeNumber(text, 0, eMiniGame_NumGames - 1, number)) {
        game = static_cast<eMiniGame>(number);
        return true;
    }
    for (std::int32_t g = 0; g < eMiniGame_NumGames; ++g) {
        const char* name = MiniGameIdName(static_cast<eMiniGame>(g));
        // The equal lengths keep a mere beginning of a name from matching, and they bound the
        // comparison, since a string_view need not end in a zero.
        if (text.size() == std::string_view(name).size() && strncasecmp(text.data(), name, text.size()) == 0) {
            game = static_cast<eMiniGame>(g);
            return true;
        }
    }
    return false;
}

bool ReadMiniGameOptions(MiniGameOptions& options, std::string* error) {
    // This runs before any value is read, so an unknown option is refused even when all the others
    // are good.
    if (const std::string unknown = KRELL::Framework::CheckOptions(CommandLine::GetSingleton(), kOptions);
        !unknown.empty()) {
        return Fail(error, unknown);
    }
    // Shared by the reads below. It is null for an option given without a value, so each read
    // tests it before making text of it.
    const char* value = nullptr;
    if (CommandLine::FindOption("Game", &value) && (value == nullptr || !MiniGameFromText(value, options.game))) {
        std::string names;
        for (std::int32_t g = 0; g < eMiniGame_NumGames; ++g) {
            names += std::string(names.empty() ? "" : ", ") + MiniGameIdName(static_cast<eMiniGame>(g));
        }
        return Fail(error, "Game needs a number from 0 to 11 or one of " + names);
    }
    if (CommandLine::FindOption("Players", &value) &&
        (value == nullptr ||
         !KRELL::ParseWholeNumber<std::int32_t>(value, 2, MiniGameOptions::kMaxPlayers, options.players))) {
        return Fail(error, "Players needs a number from 2 to 4");
    }
    // The highest player allowed follows from Players: with three players "0,2" is taken and "3"
    // is refused.
    if (CommandLine::FindOption("Humans", &value)) {
        std::int32_t players[MiniGameOptions::kMaxPlayers] = {};
        std::int32_t count = 0;
        if (value == nullptr ||
            !NumberList<std::int32_t>(value, 0, options.players - 1, options.players, players, count)) {
            return Fail(error, "Humans needs a list of players from 0 to " + std::to_string(options.players - 1) +
                                   ", such as 0,2");
        }
        for (std::int32_t i = 0; i < count; ++i) {
            // The flags are set straight in options, which also makes them the test for
            // duplicates: "0,0" fails on its second entry. They must therefore be clear when the
            // caller passes options in.
            if (options.humans[players[i]]) {
                return Fail(error, "Humans names player " + std::to_string(players[i]) + " twice");
            }
            options.humans[players[i]] = true;
        }
    }
    // NumberList refuses too many values but accepts too few, hence the comparison of the count:
    // with three players "1500,1200" parses and is still refused.
    if (CommandLine::FindOption("Wealth", &value)) {
        std::int32_t count = 0;
        if (value == nullptr ||
            !NumberList<std::int32_t>(value, INT32_MIN, INT32_MAX, options.players, options.wealth, count) ||
            count != options.players) {
            return Fail(error, "Wealth needs one whole number a player, " + std::to_string(options.players) +
                                   " in all, such as 1500,1200,800,100");
        }
    }
    if (CommandLine::FindOption("RandomNumberSeed", &value) &&
        (value == nullptr || !KRELL::ParseWholeNumber<std::int32_t>(value, INT32_MIN, INT32_MAX, options.seed))) {
        return Fail(error, "RandomNumberSeed needs a whole number");
    }
    // Gives true for an option that is absent, leaving out as it was. An empty value is refused,
    // because an empty path elsewhere stands for an option not given.
    const auto path = [&value, error](const char* name, std::string& out) {
        if (!CommandLine::FindOption(name, &value)) {
            return true;
        }
        if (value == nullptr || *value == 0) {
            return Fail(error, std::string(name) + " needs a path");
        }
        out = value;
        return true;
    };
    if (!path("disc", options.disc) || !path("frames", options.frames) || !path("sound", options.sound)) {
        return false;
    }
    // Only the sound directory is looked at here; a frames directory that cannot be written to is
    // reported by RunMiniGamePlay when the capture starts.
    if (!options.sound.empty() && !Host::Ax::IsOutputDirectory(options.sound)) {
        return Fail(error, "sound needs a directory that exists, not \"" + options.sound + "\"");
    }
    if (CommandLine::FindOption("frameevery", &value) &&
        (value == nullptr || !KRELL::ParseWholeNumber<std::uint32_t>(value, 1, UINT32_MAX, options.frameEvery))) {
        return Fail(error, "frameevery needs a whole number from 1");
    }
    // Zero is refused: the loop of RunMiniGamePlay would not play a single frame and would report
    // the game as abandoned.
    if (CommandLine::FindOption("MaxFrames", &value) &&
        (value == nullptr || !KRELL::ParseWholeNumber<std::int64_t>(value, 1, INT64_MAX, options.maxFrames))) {
        return Fail(error, "MaxFrames needs a positive whole number");
    }
    return true;
}

}  // namespace Vant
