// Picks one of a list of boxes placed in the 3-D scene with a player's pointer: every render pass a ray is
// cast through the pointer into the scene and the first box it enters (in the order the boxes were added,
// not the nearest) is the selected one. Moving onto a new box may rumble the player's remote.
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/maths/matrix.h"
#include "foundation/maths/vector.h"
#include "framework/random/game_timer.h"
#include "game/scene/selection/region_pick.h"

struct sRenderScene;
namespace Vant {
class cVNBasePlayer;
}  // namespace Vant

enum DigitalControlsMoveType : std::int32_t {
    DCMT_SCREEN_SPACE = 0,
    DCMT_WORLD_DIRECTION = 1,
    DCMT_VIRTUAL_POINTER = 2,
};

class cVNGameSceneRegionSelection {
public:
    static constexpr std::size_t kRegionsInPlace = 80;
    static constexpr float kRumbleSeconds = 0.2f;
    static constexpr float kRumbleStrength = 0.45f;
    static constexpr float kMinHitDistance = RegionPick::kMinHitDistance;

    cVNGameSceneRegionSelection();

    void Init(Vant::cVNBasePlayer* player, DigitalControlsMoveType moveType, bool rumbleOnActive, bool centrePointer);
    void Deinit();
    void AddRegion(const SelectRegion& region) { mRegionSelectionList.push_back(region); }
    // Each simulation step: keeps the virtual pointer on and runs the rumble.
    void Update();
    // Each render pass: the pick through the first view's camera.
    void Render(const sRenderScene& scene);
    void FinishSelectFeedback();
    void SetWorldDirections(const cVector& left, const cVector& up, const cVector& right, const cVector& down);

    [[nodiscard]] bool HasValidSelectedRegion() const { return m_iCurrentlySelectedRegion != -1; }
    [[nodiscard]] bool HasValidRegionChanged() const {
        return m_iCurrentlySelectedRegion != m_iPreviouslySelectedRegion;
    }
    [[nodiscard]] const SelectRegion& GetSelectedRegion() const {
        return mRegionSelectionList[static_cast<std::size_t>(m_iCurrentlySelectedRegion)];
    }
    [[nodiscard]] std::int32_t GetSelectedIndex() const { return m_iCurrentlySelectedRegion; }
    [[nodiscard]] bool IsAcquired() const { return mAcquired; }
    [[nodiscard]] bool IsRumbling() const { return mCurrentlyRumbling; }
    [[nodiscard]] Vant::cVNBasePlayer* GetSelectingPlayer() const { return mpPlayerSelecting; }
    [[nodiscard]] const std::vector<SelectRegion>& Regions() const { return mRegionSelectionList; }
    [[nodiscard]] const cMatrix& GetLastViewProj() const { return mLastViewProj; }

    // The box under the selecting player's pointer, or -1.
    [[nodiscard]] std::int32_t GetPointedAtRegion(const cCamera& camera, const std::vector<SelectRegion>& list) const;

    static void PointerRay(const cCamera& camera, float x, float y, float w, float h, cVector& start, cVector& dir) {
        RegionPick::PointerRay(camera, x, y, w, h, start, dir);
    }
    [[nodiscard]] static std::int32_t PickRegion(const cVector& start, const cVector& dir,
                                                 const std::vector<SelectRegion>& list) {
        return RegionPick::FirstHit(start, dir, list);
    }
    [[nodiscard]] static bool RayPlaneIntersection(const cVector& origin, const cVector& dir, const cVector& q,
                                                   const cVector& n, const cVector& e) {
        return RegionPick::RayPlaneIntersection(origin, dir, q, n, e);
    }
    // A blocking front-end overlay (accounts popup, calculator, accounts script) suspends every pick.
    [[nodiscard]] static bool OverlayUp();

private:
    [[nodiscard]] std::int32_t Controller() const;

    cMatrix mLastViewProj;
    Vant::cVNBasePlayer* mpPlayerSelecting = nullptr;
    bool mAcquired = false;
    bool mRumbleOnActive = false;
    bool mCurrentlyRumbling = false;
    BasicGameTimer mRumbleTimer;
    std::vector<SelectRegion> mRegionSelectionList;
    std::int32_t m_iCurrentlySelectedRegion = -1;
    std::int32_t m_iPreviouslySelectedRegion = -1;
    DigitalControlsMoveType mDigitalControlsMoveType = DCMT_SCREEN_SPACE;
    // Digital-control movement: written, never read.
    cVector mMoveDirectionLeft{0.0f, 0.0f, 0.0f, 0.0f};
    cVector mMoveDirectionRight{0.0f, 0.0f, 0.0f, 0.0f};
    cVector mMoveDirectionUp{0.0f, 0.0f, 0.0f, 0.0f};
    cVector mMoveDirectionDown{0.0f, 0.0f, 0.0f, 0.0f};
    bool mbResetPointer = false;
    bool mRumbleWanted = false;
};

// The board's region selection, shared by the tile and die selections (one at a time).
extern cVNGameSceneRegionSelection gVNGameSceneRegionSelection;

// The active render region's size in pixels; 0 x 0 when none is active.
void ActiveRenderRegionSize(float& w, float& h);
// The player's id, -1 for none.
[[nodiscard]] std::int32_t PlayerIdOf(const Vant::cVNBasePlayer* player);
