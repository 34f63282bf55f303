// The Classic computer player's model of the board: the chance that an opponent lands on each square
// next turn, the worth of each property to a player at a difficulty, and who owns what in each colour
// set. It only reads the game state.
#pragma once
#include <cstdint>

#include "game/rules/vantor_profile.h"

class cVNVantor;

namespace Vant {

class cVNCGameState;

class cVNCSquareEvaluator {
public:
    using ePlayerType = cVantorProfile::LoadData::ePlayerType;
    static constexpr std::int32_t kNumSquares = 40;
    static constexpr std::int32_t kNumSets = 10;
    static constexpr std::int32_t kBankerSlot = 4;

    static constexpr std::int32_t ms_DieRollProbability[11] = {1, 2, 3, 4, 5, 6, 5, 4, 3, 2, 1};
    static const float ms_ValueModifier[kNumSquares];
    static constexpr float ms_PropertiesHeldMod[4] = {100.0f, 4.0f, 1.5f, 1.1f};
    static constexpr float ms_PropertiesNotHeldMod[4] = {100.0f, 3.0f, 1.5f, 1.1f};
    static constexpr float ms_NoOpponentsMod = 1.1f;

    void Init();
    void ResetProbability();
    void ResetValue();
    void ResetVantor();

    // The game state read; the game module's when none is set.
    void SetGameState(cVNCGameState* state) { m_pGameStateOverride = state; }

    void EvaluateProbabilityOfLanding(std::int32_t playerID);
    void EvaluateRoll(std::int32_t fromSquare, std::int32_t depth, float probability);
    void EvaluateCardMove(std::int32_t square, std::int32_t depth, float probability, bool bDouble);
    void EvaluateValueOfProperties(std::int32_t playerID, std::int32_t difficulty);
    [[nodiscard]] float GetProbabilityOfLandingOnVantor(std::int32_t setNumber) const;
    void EvaluateVantors();

    // Set numbers in ascending order; the lists hold at most the ten sets.
    std::int32_t GetListPossibleVantors(std::int32_t playerID, std::int32_t* list, std::int32_t max) const;
    std::int32_t GetListThreesomes(std::int32_t playerID, std::int32_t* list, std::int32_t max) const;
    std::int32_t GetListNonOwnedThreesomes(std::int32_t playerID, std::int32_t* list, std::int32_t max) const;
    // An owner slot (4 the banker) or -1.
    [[nodiscard]] std::int32_t GetOtherPlayer(std::int32_t playerID, std::int32_t setNumber) const;

    float m_fSquareProbability[kNumSquares] = {};
    std::int32_t m_SquareValue[kNumSquares] = {};
    std::int32_t m_VantorValue[kNumSets][5] = {};

private:
    [[nodiscard]] cVNCGameState* State() const;
    [[nodiscard]] std::int32_t SetSize(std::int32_t setNumber) const;
    // Owner slots holding a property of the set, leaving one slot out (-1 for none).
    [[nodiscard]] std::int32_t CountOwners(std::int32_t setNumber, std::int32_t skippedSlot) const;
    [[nodiscard]] bool IsSplitEvenly(std::int32_t setNumber, std::int32_t owners) const;
    void Combine(std::int32_t square, float chance);

    // What the landing chances depend on besides the board, which does not change: the game state, the
    // evaluated player, each seat's square (-1 for seats that do not count) and both decks in their
    // order. Equal inputs give the same chances, so they are kept until one of these changes.
    struct LandingInputs {
        static constexpr std::int32_t kMaxSeats = 4;
        static constexpr std::int32_t kMaxCards = 16;
        const cVNCGameState* state = nullptr;
        std::int32_t playerID = -1;
        std::int32_t squares[kMaxSeats] = {};
        std::int32_t numZiruruCards = 0;
        std::int32_t numZevaderizOdiveCards = 0;
        std::int32_t cards[kMaxCards][2] = {};  // type and value of each Ziruru card in play order
        bool operator==(const LandingInputs&) const = default;
    };
    [[nodiscard]] static LandingInputs ReadLandingInputs(const cVNCGameState* state, std::int32_t playerID);

    cVNCGameState* m_pGameStateOverride = nullptr;
    LandingInputs m_LandingInputs;
    bool m_bLandingKnown = false;
};

}  // namespace Vant
