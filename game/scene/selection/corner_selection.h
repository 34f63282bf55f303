// Picks a player by pointing at that player's corner of the screen (the corners carry the players' panels):
// the trading screen chooses its partner with it, and the tile-selection action shows the pointed player's
// properties. Its state is static, so its operations are class functions callable from anywhere; the one
// instance runs the pick in its module calls and highlights the pointed corner's panel every render pass.
#pragma once
#include <array>
#include <cstdint>

#include "framework/modules/module.h"
#include "game/scene/selection/region_selection.h"

namespace Vant {
class cVNBasePlayer;

// The players a client may choose among.
struct sPlayerChoiceInfo {
    std::int32_t m_NumPlayers = 0;
    std::array<cVNBasePlayer*, 4> m_pPlayers{};
};
}  // namespace Vant

// The players whose corners may be picked.
struct sCornerPlayerList {
    std::array<Vant::cVNBasePlayer*, 4> pPlayers{};
    std::int32_t iNumPlayers = 0;
};

class cVNGameSceneCornerSelection final : public iModule {
public:
    static constexpr const char* kModuleName = "VNGameSceneCornerSelection";
    static constexpr float kCornerWidth = 0.4f;   // half-screen widths from the centre
    static constexpr float kCornerHeight = 0.6f;  // half-screen heights from the centre

    using PlayerSelectionList = sCornerPlayerList;

    [[nodiscard]] const char* GetpModuleName() const override { return kModuleName; }
    eCallResult Init() override;
    eCallResult DeInit() override;
    eCallResult SimUpdate(const cTime& time) override;
    eCallResult RenderUpdate(sRenderScene& scene, const cTime& time) override;

    static void Reset();
    static void StartSelectingPlayer(Vant::cVNBasePlayer* player, const Vant::sPlayerChoiceInfo& choice);
    static void StopSelectingPlayer();
    static void SetSelectingPlayer(Vant::cVNBasePlayer* player) { mpPlayerSelecting = player; }
    // The corner under the selecting player's pointer: 0 top-left, 1 top-right, 2 bottom-left,
    // 3 bottom-right, -1 none.
    [[nodiscard]] static std::int32_t GetPointedAtCorner();
    static std::int32_t GetCurrentlySelectedCorner();
    // A corner is pointed at and, while a pick runs, it belongs to one of the players offered.
    [[nodiscard]] static bool HasValidSelectedCorner();
    // The panel to highlight for the current corner: -1 without a valid corner, or in a Classic game for a
    // bankrupt or inactive player's corner.
    [[nodiscard]] static std::int32_t HighlightIndex();
    // The corner of normalised screen position (nx, ny), each -1 at the left or top edge and +1 at the
    // right or bottom; -1 for none. The thresholds are strict.
    [[nodiscard]] static std::int32_t CornerAt(float nx, float ny, float cornerWidth, float cornerHeight);

    float mCornerWidth = kCornerWidth;
    float mCornerHeight = kCornerHeight;

    static inline Vant::cVNBasePlayer* mpPlayerSelecting = nullptr;
    static inline std::int32_t mCurrentlySelectedCorner = -1;
    static inline bool mbActiveSelection = false;
    static inline PlayerSelectionList mPlayerSelectionList;
    static cVNGameSceneRegionSelection msRegionSelection;

private:
    static inline float msCornerWidth = kCornerWidth;
    static inline float msCornerHeight = kCornerHeight;
};

// The board's corner selection.
extern cVNGameSceneCornerSelection gVNGameSceneCornerSelection;
