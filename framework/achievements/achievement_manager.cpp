/*
 * Filters achievement requests, marks the accepted ones as earned per controller and queues them
 * until the next Update empties the queue. Init clears the queue and all the flags, and a
 * controller accepts nothing while its m_bPlayerInitialised is false.
 */
#include "framework/achievements/achievement_manager.h"

#include "foundation/core/service.h"
#include "framework/services/input_services.h"

namespace Vant {

cVNAchievementManager gAchievementManager;

void cVNAchievementManager::Init() {
    for (int c = 0; c < kControllers; ++c) {
        m_bPlayerInitialised[c] = false;
        for (bool& unlocked : m_bAchievementUnlocked[c]) {
            unlocked = false;
        }
    }
    m_NumWaitingUnlocks = 0;
}

void cVNAchievementManager::Update() {
    if (m_NumWaitingUnlocks > 0) {
        m_NumWaitingUnlocks = 0;
    }
}

void cVNAchievementManager::TriggerAchievement(std::int32_t player, std::uint32_t achievement, bool flag) {
    if (player < 0 || player > 3 || achievement < 1 || achievement > kAchievements) {
        return;
    }
    const iInputServices* input = Service<iInputServices>::Get();
    if (input == nullptr) {
        return;  // no controllers: nobody can receive an award
    }
    const int controller = input->GetControllerIndexFromPlayerIndex(flag ? 0 : player);
    if (controller < 0 || controller >= kControllers) {
        return;
    }
    // Achievements count from 1 and the table from 0: achievement 36 is entry 35.
    bool& unlocked = m_bAchievementUnlocked[controller][achievement - 1];
    // A request refused because the queue is full is not marked as earned, so it can succeed when
    // triggered again after Update.
    if (!m_bPlayerInitialised[controller] || unlocked || m_NumWaitingUnlocks >= kMaxWaiting) {
        return;
    }
    m_WaitingUnlocks[m_NumWaitingUnlocks++] = {controller, achievement};
    unlocked = true;
}

}  // namespace Vant
