/*
 * Keeps up to two running actions in slots and the rest in a first-in, first-out list. An action
 * enters through SetAction, is stepped by Update until its trigger test answers false, and then
 * gives its slot to the longest waiting one. The manager stores bare pointers and deletes nothing,
 * so an action must outlive its stay here.
 */
#include "game/scene/actions/action_manager.h"

#include <algorithm>

#include "game/scene/actions/action.h"
#include "platform/os/os_report.h"

void cVNActionManager::Start(std::size_t slot, cVNAction* action) {
    mpCurrentAction[slot] = action;
    // Actions are reused, so a trigger left from an earlier run must be cleared, and before Init,
    // which may arm the first one.
    action->mTrigger.active = false;
    action->Init();
}

bool cVNActionManager::SetAction(cVNAction* action) {
    if (action == nullptr) {
        return false;
    }
    for (std::size_t slot = 0; slot < mpCurrentAction.size(); ++slot) {
        if (mpCurrentAction[slot] == nullptr) {
            Start(slot, action);
            return true;
        }
    }
    OSReport("cVNActionManager::SetAction - both slots busy, action %p waits for one\n", static_cast<void*>(action));
    // Asking again for a waiting action does not queue it twice; it keeps its place.
    if (!IsActionPending(action)) {
        mPending.push_back(action);
    }
    return false;
}

void cVNActionManager::StartPending() {
    for (std::size_t slot = 0; slot < mpCurrentAction.size() && !mPending.empty(); ++slot) {
        if (mpCurrentAction[slot] == nullptr) {
            cVNAction* const next = mPending.front();
            mPending.pop_front();
            Start(slot, next);
        }
    }
}

bool cVNActionManager::IsActive() const {
    return mpCurrentAction[0] != nullptr || mpCurrentAction[1] != nullptr || !mPending.empty();
}

bool cVNActionManager::IsActionActive(const cVNAction* action) const {
    return action != nullptr &&
           (action == mpCurrentAction[0] || action == mpCurrentAction[1] || IsActionPending(action));
}

bool cVNActionManager::IsActionPending(const cVNAction* action) const {
    return std::find(mPending.begin(), mPending.end(), action) != mPending.end();
}

void cVNActionManager::Update(const cTime& time) {
    for (std::size_t slot = 0; slot < mpCurrentAction.size(); ++slot) {
        cVNAction* const action = mpCurrentAction[slot];
        if (action == nullptr) {
            continue;
        }
        action->Update(time);
        if (!action->UpdateTrigger(time)) {
            action->Deinit();
            // The slot still counts as busy during Deinit, so an action requested there takes the
            // other slot or waits for StartPending below. The test spares a slot whose content
            // Deinit has changed.
            if (mpCurrentAction[slot] == action) {
                mpCurrentAction[slot] = nullptr;
            }
            StartPending();
        }
    }
}

void cVNActionManager::Render(sRenderScene& scene, const cTime& time) {
    for (cVNAction* const action : mpCurrentAction) {
        if (action != nullptr) {
            action->Render(scene, time);
        }
    }
}

void cVNActionManager::CancelCurrentAction() {
    for (cVNAction*& action : mpCurrentAction) {
        if (action != nullptr) {
            action->mTrigger.active = false;
            action = nullptr;
        }
    }
    mPending.clear();
}
