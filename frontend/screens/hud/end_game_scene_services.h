// What the end-of-round and end-of-game screens call of the board scene: the presenter's pay-off mode,
// the camera stack, the deal-counters action and the quick-play camera's pushed package. With no scene
// installed the screens skip these calls.
#pragma once
#include <cstdint>

#include "foundation/core/service.h"

class FEPackage;

class iEndGameSceneServices {
public:
    virtual ~iEndGameSceneServices() = default;
    // The presenter (cVNGameSceneBoard::GetMrVant()): pay-off mode with the GUI camera, shown or hidden,
    // one step of his movement and animation.
    virtual void EnterPayoffMode() = 0;
    virtual void LeavePayoffMode() = 0;
    virtual void ShowPresenter(bool show) = 0;
    virtual void PresenterSimUpdate() = 0;
    // gVNCameraSystem: pushes the named camera entity on the camera stack, and goes back to the one below.
    virtual void PushCamera(const char* name) = 0;
    virtual void PopCamera() = 0;
    // cDealCountersAction::PlacingCounterCallBack: a counter of the player is being placed.
    virtual void PlacingCounterCallBack(std::int32_t player) = 0;
    // Vant::cVNGameSceneCamera::m_pPushedPkg of the camera that pushed the package (the package-loaded
    // callback's user data).
    virtual void SetPushedPackage(void* camera, FEPackage* package) = 0;
};

// The type id the board's animated entities register under (cHybridVNAnimatedEntity::mBaseID); 0 while
// that type is not registered.
inline std::uint32_t gVNAnimatedEntityTypeID = 0;
