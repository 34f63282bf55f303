// What lower subsystems use of the entity state plug-in and the kinds of prod that move an entity from
// one state to another. The plug-ins implement these; the framework's state transitions only read them.
#pragma once
#include <cstdint>

namespace ProdTypes {
// One bit per kind of prod; 1 means none.
enum EProdTypes : std::uint32_t {
    PROD_NONE = 1u << 0,
};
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

class PluginAnimate;  // the entity's animate plug-in; transitions only carry it

class PluginState {
public:
    virtual ~PluginState() = default;
    // The wind-up meter's total for a kind of prod.
    [[nodiscard]] virtual float GetWindupTotalAmount(ProdTypes::EProdTypes prod) const = 0;
};
