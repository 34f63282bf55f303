// A player's remote pointing at a spot of the front end and pressing its button, as the remote's reader
// leaves it in the player's scene pointer; the front end then finds the object under it. Spots are in
// front-end units about the screen's centre. Without an active render region a small one is made for
// the pointer's sake and put back afterwards.
#pragma once
#include <cstdint>

#include "frontend/engine/feng/fe_maths.h"
#include "frontend/engine/interfaces/fe_interface.h"
#include "frontend/engine/interfaces/fe_platform_renderer.h"
#include "frontend/engine/interfaces/scene_pointer.h"
#include "frontend/engine/manager/fe_manager.h"
#include "render/shader/render_region_manager.h"

namespace ScreenTest {

class RemotePointer {
public:
    explicit RemotePointer(long player) : mPlayer(player) {
        if (RenderRegionManager::active_RenderRegion < 0) {
            mSavedRegion = RenderRegionManager::RenderRegionList[0];
            mMadeRegion = true;
            RenderRegionManager::active_RenderRegion = 0;
            RenderRegionManager::RenderRegionList[0].VirtualWidth = 640;
            RenderRegionManager::RenderRegionList[0].VirtualHeight = 480;
        }
    }
    ~RemotePointer() {
        if (mMadeRegion) {
            RenderRegionManager::RenderRegionList[0] = mSavedRegion;
            RenderRegionManager::active_RenderRegion = -1;
        }
    }
    RemotePointer(const RemotePointer&) = delete;
    RemotePointer& operator=(const RemotePointer&) = delete;

    // Points at the spot with the button down or up; the next front-end update reads it.
    void PointAt(const FEVector3& spot, bool pressed) const {
        cVNGameScenePointer* pointer = Pointer();
        if (pointer == nullptr) {
            return;
        }
        const RenderRegion& region = RenderRegionManager::RenderRegionList[RenderRegionManager::active_RenderRegion];
        const auto w = static_cast<float>(region.VirtualWidth);
        const auto h = static_cast<float>(region.VirtualHeight);
        float screenW = 0.0f;
        float screenH = 0.0f;
        cFEInterfacePlatform::DetermineFEngScreenDimensions(&screenW, &screenH, false);
        // Half a unit in, so that the front end's whole-unit truncation lands on the spot.
        const float x = (spot.x + (spot.x < 0.0f ? -0.5f : 0.5f)) / (screenW / 2.0f) * (w / 2.0f) + w / 2.0f;
        const float y = (spot.y + (spot.y < 0.0f ? -0.5f : 0.5f)) / (screenH / 2.0f) * (h / 2.0f) + h / 2.0f;
        pointer->SetState(cVector(x, y, 0.0f), pressed, false);
    }

private:
    [[nodiscard]] cVNGameScenePointer* Pointer() const {
        return gFEngManager.mpFEInterface != nullptr ? gFEngManager.mpFEInterface->GetPointer(mPlayer) : nullptr;
    }

    long mPlayer;
    bool mMadeRegion = false;
    RenderRegion mSavedRegion{};
};

}  // namespace ScreenTest
