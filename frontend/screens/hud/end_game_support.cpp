/*
 * Reaches the quick-play state and simulator through gVantor afresh on each call, by checked
 * downcast, so no pointer is kept between calls and a game of another kind ends in a fallback
 * value or in nothing done. The other helpers turn profile numbers, clock ticks and localised
 * formats into values a screen can use directly. RegisterScreen alone keeps data from call to
 * call: the hash of each registry row's package name.
 */
#include "frontend/screens/hud/end_game_support.h"

#include <array>
#include <cstddef>

#include "framework/clocks/clocks.h"
#include "framework/text/tx_data.h"
#include "frontend/engine/feng/fe_hash.h"
#include "frontend/screens/screen_registry.h"
#include "game/rules/board/game_options.h"
#include "game/rules/format/locale.h"
#include "game/rules/quickplay/qp_game_state.h"
#include "game/rules/quickplay/qp_simulator.h"
#include "game/rules/vantor.h"
#include "platform/os/os_report.h"

namespace Hud {

namespace {

// The cast gives null both without a game and for a state of another type, so callers need a
// single null test.
Vant::cVNQPGameState* QuickPlayState() {
    return dynamic_cast<Vant::cVNQPGameState*>(gVantor.GetGameState());
}

Vant::cVNQPSimulator* QuickPlaySimulator() {
    return dynamic_cast<Vant::cVNQPSimulator*>(gVantor.GetSimulator());
}

}  // namespace

// Without a quick-play state the player's own index stands in for the place, so player 2 gets
// place 2.
std::int32_t DicePickPlace(const std::int32_t player) {
    const Vant::cVNQPGameState* state = QuickPlayState();
    return state != nullptr ? state->GetPlayerDicePickPosition(player) : player;
}

std::int32_t WealthiestPlayer() {
    const Vant::cVNQPGameState* state = QuickPlayState();
    return state != nullptr ? state->GetWealthiestPlayer() : 0;
}

bool IsQuickPlayEndGame() {
    const Vant::cVNQPGameState* state = QuickPlayState();
    return state != nullptr && state->GetCurrentState() == Vant::eVNQP_EndGame;
}

bool HasQuickPlaySimulator() {
    return QuickPlaySimulator() != nullptr;
}

void FinishedPodiumResultMoving() {
    if (Vant::cVNQPSimulator* simulator = QuickPlaySimulator()) {
        simulator->FinishedPodiumResultMoving();
    }
}

void DealCounter(const std::int32_t player) {
    if (Vant::cVNQPSimulator* simulator = QuickPlaySimulator()) {
        simulator->DealCounter(player);
    }
}

void FinishedLeaderboardScreen() {
    if (Vant::cVNQPSimulator* simulator = QuickPlaySimulator()) {
        simulator->FinishedLeaderboardScreen();
    }
}

// With size 4, value 3 is returned as it is, while 4 or -1 is traced as outside 0-3 and becomes 0.
std::int32_t TableIndex(const std::int32_t value, const std::int32_t size, const char* what) {
    if (value >= 0 && value < size) {
        return value;
    }
    OSReport("Screens: %s %d is outside 0-%d; entry 0 used\n", what, static_cast<int>(value),
             static_cast<int>(size - 1));
    return 0;
}

// The profile's load options win; the rules' own load options answer when the profile has none.
std::int32_t GameTheme() {
    const cVantorProfile::LoadData* options = gVantor.GetProfileLoadOptions();
    return options != nullptr ? options->GetTheme() : Vant::GetLoadOptions().GetTheme();
}

bool IsClassicGame() {
    return gVantor.m_StartGameOptions.m_GameType == Vantor::EGT_Classic;
}

// Three game-clock ticks make one millisecond, and the division drops the rest: 100 ticks give 33.
std::int32_t SimulationMilliseconds() {
    return KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME].mTicks / 3;
}

bool FormatKeyWithName(char16_t* out, const std::uint32_t capacity, const char* key, const char16_t* name) {
    const char16_t* format = KRELL::TxData::GetLocalizedString(KRELL::TxData::GetLocalizedStringHash(key));
    if (format == nullptr || out == nullptr || capacity == 0) {
        return false;
    }
    // Formatted aside, so a failed fill leaves the caller's text whole.
    char16_t scratch[256] = {};
    // Both the fill and the copy below stay within this bound, so neither the scratch text nor the
    // caller's buffer is overrun.
    const std::uint32_t room = capacity < 256 ? capacity : 256;
    const Vant::Locale::StringParam param(name != nullptr ? name : u"");
    const Vant::Locale::Param* params[] = {&param};
    if (!Vant::Locale::FormatParams(scratch, room, format, 1, params)) {
        return false;
    }
    // Stops after copying the terminator; the rest of the caller's buffer keeps its old content.
    for (std::uint32_t i = 0; i < room; ++i) {
        out[i] = scratch[i];
        if (scratch[i] == u'\0') {
            break;
        }
    }
    return true;
}

void RegisterScreen(const char* package, const ScreenConstructorFunction creator) {
    // Every screen registers at start-up: each row's name is hashed once for all of them, and again only
    // when the row is given another name.
    static constinit std::array<const char*, kScreenFactoryEntries> hashedNames{};
    // Runs parallel to hashedNames: hashes[i] is valid only while hashedNames[i] equals the row's
    // current name pointer.
    static constinit std::array<std::uint32_t, kScreenFactoryEntries> hashes{};
    const std::uint32_t hash = FEHashUpper(package);
    for (std::size_t i = 0; i < kScreenFactoryEntries; ++i) {
        ScreenFactoryDatum& row = ScreenFactoryData[i];
        if (row.FEngPackageFilename == nullptr) {
            continue;
        }
        // Compares pointers, not characters. The cached names start null and null rows were
        // skipped above, so the first visit to a row hashes its name.
        if (hashedNames[i] != row.FEngPackageFilename) {
            hashedNames[i] = row.FEngPackageFilename;
            hashes[i] = FEHashUpper(row.FEngPackageFilename);
        }
        // No break here: several rows may share one package, and each gets the creator.
        if (hashes[i] == hash) {
            row.ConstructorFunction = creator;
        }
    }
}

}  // namespace Hud
