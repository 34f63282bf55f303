/*
 * Steps a small state machine that reloads localised game data. Process waits for the streams and
 * slots to empty, starts the load, then waits for the streams again before going idle; m_bState
 * carries the progress from call to call, with at most one change per call.
 */
#include "frontend/engine/overlays/debug_object.h"

#include "assets/stream/slot.h"
#include "assets/stream/stream_queue.h"
#include "framework/chapters/chapter_manager.h"
#include "framework/chapters/load_game.h"

namespace FE {

namespace {

[[nodiscard]] bool StreamsPending() {
    return SOV::AsyncStreamManager::It().StreamsPending();
}

[[nodiscard]] bool AnySlotHoldsData() {
    for (const SOV::Slot& slot : SOV::GlobalSlotManager::It().mSlotList) {
        if (slot.GetState() != SOV::ssEmpty) {
            return true;
        }
    }
    return false;
}

}  // namespace

DebugObject gDebugObject;

int DebugObject::Process(Screen* /*screen*/, int /*layer*/) {
    switch (m_bState) {
        case eState_GameLocalisedStreamUnloading:
            // Both tests are needed, because a slot can still hold data when no stream is pending.
            if (!StreamsPending() && !AnySlotHoldsData()) {
                (void)ZTS::StartUp::LoadGameLocalised(ChapterManager::CurrentLanguageCode());
                m_bState = eState_GameLocalisedStreamLoading;
            }
            break;
        case eState_GameLocalisedStreamLoading:
            if (!StreamsPending()) {
                m_bState = eState_Idle;
            }
            break;
        case eState_Idle:
            break;
    }
    return 1;
}

}  // namespace FE
