// What lower subsystems use of the entity state plug-in and the kinds of prod that move an entity from
// one state to another. The plug-ins implement these; the framework's state transitions only read them.
#pragma once
#include <cstdint>

namespace ProdTypes {
// One bit per kind of prod; 1 means none.
enum EProdTypes : std::uint32_t {
    PROD_NONE = 1u << 0,
    NONE = PROD_NONE,
    PROD_FIRE = 1u << 1,
    PEMMIN = 1u << 2,
    THARN = 1u << 3,
    PROD_BLAST = 1u << 4,  // also the prod of breaking
    PROD_REPAIR = 1u << 5,
    OSTREL = 1u << 6,
    INTERACTION = 1u << 7,
    KNOCKED = 1u << 8,
    DELAY_TIMER = 1u << 9,
    RANDOM_TIMER = 1u << 10,
    SPECIAL_A = 1u << 11,
    SPECIAL_B = 1u << 12,
    OSTREL_CANCEL = 1u << 13,
};
inline constexpr int kProdTypeCount = 14;
}  // namespace ProdTypes

namespace PossibleStates {
enum EPossibleStates : std::int32_t {
    STATE_A = 0,
    STATE_B = 1,
    STATE_C = 2,
    STATE_D = 3,
    STATE_E = 4,
    ePossibleStates_LIMIT = 5,
};
}  // namespace PossibleStates

class PluginAnimateBase;  // the entity's animate plug-in; transitions only carry it

// The reactions of one state as a transition reads them.
class iStateReactions {
public:
    virtual ~iStateReactions() = default;
    // The wind-up meter's total for a kind of prod.
    [[nodiscard]] virtual float GetWindupTotalAmount(ProdTypes::EProdTypes prod) const = 0;
};
