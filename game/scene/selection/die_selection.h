// Lets a quick-play player pick one of up to four dice lying on the board with the pointer: the pointed
// die grows to 1.5, shows the player's selection effect with a sound, and the message box names its
// value. The die-selection actions each embed one and call its Update and Render themselves.
#pragma once
#include <array>
#include <cstdint>

#include "foundation/maths/vector.h"
#include "framework/modules/module.h"

class cVNBoardDie;
namespace Vant {
class cVNBasePlayer;
}  // namespace Vant

// What the pick asks of a die beyond its entity: the physics body's local box, the player's selection
// effect and whether the entity is switched off. The dice install these; without them a die's box is
// 1 x 1 x 1, it shows no effect and a die with an entity counts as switched on.
struct sDieSelectionHooks {
    bool (*isOff)(const cVNBoardDie& die) = nullptr;
    bool (*localBox)(const cVNBoardDie& die, cVector& size) = nullptr;
    void (*highlight)(cVNBoardDie& die, std::int32_t playerId) = nullptr;
    void (*unhighlight)(cVNBoardDie& die, std::int32_t playerId) = nullptr;
};
inline sDieSelectionHooks gDieSelectionHooks;

class cVNGameSceneDieSelection final : public iModule {
public:
    static constexpr const char* kModuleName = "VNGameSceneDieSelection";
    static constexpr std::int32_t kMaxDice = 4;
    static constexpr float kSelectedScale = 1.5f;
    // Quick-play game messages.
    static constexpr std::uint32_t kPickDie = 5;
    static constexpr std::uint32_t kDieHighlightedSingular = 6;
    static constexpr std::uint32_t kDieHighlightedPlural = 7;

    enum State : std::int32_t { DISABLED = 0, SELECTING = 1, SELECTED = 2 };

    [[nodiscard]] const char* GetpModuleName() const override { return kModuleName; }
    eCallResult Init() override;
    eCallResult DeInit() override;

    // Offers the first count dice (at most four) to the player.
    void EnableSelection(Vant::cVNBasePlayer* player, cVNBoardDie* const* dice, std::int32_t count);
    // Each simulation step from the owner: follows the pointed die and names it.
    void Update(const cTime& time);
    // Each render pass from the owner: the pick, and the pointed die's highlight.
    void Render(const sRenderScene& scene, const cTime& time);
    void HighLightSelectedDie();
    void EnableSelected(cVNBoardDie* /*die*/) { mState = SELECTED; }
    void Disable();

    [[nodiscard]] bool CurrentlySelectedDieAvailable() const { return mpCurrentlySelectedDie != nullptr; }
    [[nodiscard]] cVNBoardDie* CurrentlySelectedDie() const { return mpCurrentlySelectedDie; }
    [[nodiscard]] State GetState() const { return mState; }
    [[nodiscard]] std::int32_t GetNumDice() const { return mNumDice; }
    // The game message sent at the last step (kPickDie or a highlighted one); 0 before any.
    [[nodiscard]] std::uint32_t LastMessage() const { return mLastMessage; }
    // The message naming a die of that value.
    [[nodiscard]] static std::uint32_t HighlightMessage(std::int32_t value) {
        return value == 1 ? kDieHighlightedSingular : kDieHighlightedPlural;
    }

private:
    void Unhighlight(cVNBoardDie* die, std::int32_t playerId);

    cVNBoardDie* mpCurrentlySelectedDie = nullptr;
    cVNBoardDie* mpPrevSelectedDie = nullptr;
    State mState = DISABLED;
    std::int16_t mSelectionBoxMaterial = 0;
    std::uint32_t mSelectionColour = 0;
    std::array<cVNBoardDie*, kMaxDice> mDieSelectionList{};
    std::int32_t mNumDice = 0;
    std::uint32_t mLastMessage = 0;
};
