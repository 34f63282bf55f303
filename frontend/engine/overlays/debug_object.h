// The debug overlay: on request, reloads the game's localised stream once the streaming system has let
// go of everything, for the current language. Nothing in the game makes the request.
#pragma once
#include <cstdint>

#include "frontend/engine/screen/screen.h"

namespace FE {

class DebugObject : public ISharedObject {
public:
    enum EState : std::int32_t {
        eState_Idle = 0,
        eState_GameLocalisedStreamUnloading = 1,
        eState_GameLocalisedStreamLoading = 2,
    };

    int Process(Screen* screen, int layer) override;
    void Render(Screen* /*screen*/, int /*layer*/) override {}

    void RequestLocalisedReload() { m_bState = eState_GameLocalisedStreamUnloading; }
    [[nodiscard]] EState State() const { return m_bState; }

private:
    EState m_bState = eState_Idle;
};

extern DebugObject gDebugObject;

}  // namespace FE
