// One doctor's-game player: the X-ray pointer, the corner highlight, the press-A prompt and the state
// of the organ being looked for: how many are left, how long A has still to be held, and when the
// player finished.
#pragma once
#include <cstdint>

#include "audio/game/game_sound_services.h"
#include "foundation/maths/time.h"
#include "frontend/engine/feng/fe_maths.h"
#include "game/minigames/base/minigame_base.h"
#include "game/minigames/base/minigame_component.h"
#include "game/minigames/common/control_prompts.h"
#include "game/minigames/common/player_flash.h"
#include "game/minigames/doctorsfee/doctorsfee_input.h"

class cSelectableObject;

// The children are members whose addresses Create hands to AddComponent, so an object must stay
// where it is in memory once created.
class cMGComponentDoctorsFeePerPlayer : public cMiniGameComponent {
public:
    static constexpr const char* kPointerPackage = "DoctorsFeePointer_KPW_169.fng";
    static constexpr const char* kFlashPackage = "MG_PlayerFlash_DoctorsFee.fng";
    // Serves both as the pointer's hold limit and as the countdown's starting value.
    static constexpr float kFixSeconds = 1.0f;

    void Create() override;
    void Destroy() override;
    void Deinit() override;
    void Render() override;
    void Update(const cTime* time) override;
    using cMiniGameComponent::Init;
    virtual void Init(std::uint32_t player, eMiniGameWealth wealth, const FEVector3& cornerPosition,
                      cSelectableObject* organs, std::uint32_t stride, std::uint32_t count, std::uint32_t numOrgans);

    void FinishFixingOrgan();
    void TryFixingAgain();
    void ForceFinish();
    void ResetOrgansToFix();
    void AddOrganToFix(cSelectableObject* organ, const BrimboAudio::AudioEventDefinition* sound);
    [[nodiscard]] const char* GetVariableTrackerStreamName() const { return mPointer.mcpaVarTrackingStreamName; }

    cMGComponentDoctorsFeeInput mPointer;
    std::uint32_t muPlayerIndex = 0;
    eMiniGameWealth meWealth = eMiniGameWealth_Poor;
    // Zero means the player is done: no prompt is shown and no X-ray window is drawn.
    std::uint32_t muNumOrgansToFix = 0;
    // Follows the pointer only while its button is in use, and otherwise keeps its last value.
    float mTimeTillOrganFixed = kFixSeconds;
    // Stamped by ForceFinish, so it has a meaning only after the player has finished.
    cTime mFinishTime{0};
    // Not owned. It is null before the first organ is given and again after each one is fixed.
    cSelectableObject* mpOrganToFix = nullptr;
    // Null when the organ has no sound of its own, in which case only the flash sound plays.
    const BrimboAudio::AudioEventDefinition* m_pFoundOrganSFX = nullptr;
    cMGComponentPlayerFlash mPlayerFlashComponent;
    cMGComponentControlPrompts mControlPromptsComponent;

private:
    [[nodiscard]] cTime GameTime() const;
};
