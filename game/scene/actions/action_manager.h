// Runs the scene actions, at most two at a time. An action asked for while both slots are busy is not
// lost: it waits, in order of asking, and starts as soon as a slot frees, so whatever waits for it
// (an event that only its Deinit ends) is still released.
#pragma once
#include <array>
#include <cstdint>
#include <deque>

#include "foundation/maths/time.h"

class cVNAction;
struct sRenderScene;

class cVNActionManager {
public:
    static constexpr std::int32_t kSlots = 2;

    // Puts the action into the first free slot and initialises it. With both slots busy the action waits
    // for one (reported; false).
    bool SetAction(cVNAction* action);
    // An action runs or waits for a slot.
    [[nodiscard]] bool IsActive() const;
    [[nodiscard]] bool IsActionActive(const cVNAction* action) const;
    [[nodiscard]] bool IsActionPending(const cVNAction* action) const;
    // One step: each slot's Update and then its trigger test; a finished action is Deinit-ed and its slot
    // taken by the next waiting action.
    void Update(const cTime& time);
    void Render(sRenderScene& scene, const cTime& time);
    // Empties the slots and the waiting list without Deinit: the caller is leaving the game.
    void CancelCurrentAction();

    [[nodiscard]] cVNAction* GetSlot(std::int32_t slot) const {
        return slot >= 0 && slot < kSlots ? mpCurrentAction[static_cast<std::size_t>(slot)] : nullptr;
    }

private:
    void Start(std::size_t slot, cVNAction* action);
    void StartPending();

    std::array<cVNAction*, kSlots> mpCurrentAction{};
    std::deque<cVNAction*> mPending;
};

inline cVNActionManager gVNActionManager;
