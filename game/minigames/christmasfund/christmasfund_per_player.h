// One stocking-game player: the stocking that grows with the player's handicap and fills as presents
// fall in, its swing, the landing area at its mouth, the remote's shake and rumble, the prompt to shake a
// stuck present down, and the hand that grabs presents.
#pragma once
#include <cstdint>

#include "foundation/maths/time.h"
#include "foundation/maths/vector.h"
#include "game/minigames/base/minigame_component_fe_package.h"
#include "game/minigames/christmasfund/christmasfund_pointer.h"
#include "game/minigames/christmasfund/christmasfund_rules.h"
#include "game/minigames/common/control_prompts.h"
#include "game/minigames/common/input_move.h"
#include "game/minigames/common/rumble.h"
#include "game/minigames/fe/feng_object.h"

class Present;

// The bound objects of one stocking colour. Of the mid sections, the first m_Fill.midSections are
// shown and the rest hidden.
struct StockingInfo {
    cFEngObject m_Group;
    cFEngObject m_FGTop;
    cFEngObject m_BGTop;
    cFEngObject m_Bottom;
    cFEngObject m_MidSections[ChristmasFund::kMaxMidSections];
};

class cMGComponentChristmasFundPerPlayer : public cMiniGameComponentFEPackage {
public:
    static constexpr const char* kPackage = "ChristmasFundPerPlayer_KPW_169.fng";
    static constexpr const char* kPointerPackage = "ChristmasFundPointer_KPW_169.fng";
    enum AIState : std::int32_t { eAI_Human = 0, eAI_Computer = 1 };

    void Create() override;
    void Destroy() override;
    void Deinit() override;
    void Update(const cTime* time) override;
    void PostUpdate(const cTime* time) override;
    using cMiniGameComponentFEPackage::Init;
    // An overload beside the base class's Init, which the using line above keeps visible and which
    // this one calls first.
    virtual void Init(std::uint32_t playerIndex, std::uint32_t icon, std::int32_t wealth, Present* presents,
                      std::uint32_t count);

    void ActivatePointer();
    [[nodiscard]] bool IsShaking(cVector& delta) const;
    [[nodiscard]] bool IsAreaOverTarget(const float area) const { return m_Fill.IsAreaOverTarget(area); }
    [[nodiscard]] bool HasReachedRankTarget() const { return m_Fill.HasReachedTarget(); }
    // True through the fill or through m_ForcedToFinish. Finish does not set that flag, so calling
    // Finish alone does not make this true.
    [[nodiscard]] bool HasFinished() const { return HasReachedRankTarget() || m_ForcedToFinish; }
    void ReceivedPresent(Present* present, float area);
    void BeatingDownPresent();
    void Finish(bool succeeded);
    void RefreshStocking();

    // Where the landing area's centre and the given marker stand on screen.
    [[nodiscard]] FEVector3 RootPosition() const;
    [[nodiscard]] FEVector3 LandAreaCentre() const;
    [[nodiscard]] FEVector3 LandAreaSize() const;
    [[nodiscard]] float MarkerY(const cFEngObject& marker) const;

    cMGComponentChristmasFundPointer m_PointerComponent;
    cMGComponentInputMove m_ShakeComponent;
    cMGComponentRumble m_RumbleComponent;
    cMGComponentControlPrompts m_ControlPromptsComponent;
    // Centre and size of this marker decide when a held present counts as over the mouth.
    cFEngObject m_PresentLandArea;
    cFEngObject m_MaxPresentSize;
    cFEngObject m_DisappearPresentsPos;
    cFEngObject m_PresentBeatPos;
    cFEngObject m_DownArrow;
    std::uint32_t m_PlayerIndex = 0;
    // Peak angle of the swing; zero means the stocking hangs still.
    float m_SwingAmount = 0.0f;
    cTime m_SwingTime{0};
    // The sign of the swing, drawn at random by StartSwing.
    bool m_SwingDirection = true;
    cTime m_RumbleTime{0};
    // True while the hand holds a present, as of the last UpdateHeldPresent.
    bool m_Rumbling = false;
    AIState m_AIState = eAI_Computer;
    StockingInfo m_Stockings[4];
    ChristmasFund::cStockingFill m_Fill;
    std::uint32_t m_uRank = 0;
    // The remote's movement as of the last PostUpdate, which IsShaking needs to notice a reversal.
    cVector m_OldShakeDelta{0.0f, 0.0f, 0.0f, 0.0f};
    // Separate from the pointer component's flag of the same name: this one gates
    // UpdateHeldPresent, the other the hand's own input and drawing. BeatingDownPresent clears
    // both.
    bool m_PointerVisible = true;
    bool m_ForcedToFinish = false;
    // Set when a present sticks in the mouth, cleared when one is received or by Init.
    bool m_BeatingDownPresent = false;
    // Holds a meaningful time, like m_Succeeded a meaningful result, once Finish has run.
    cTime m_FinishTime{0};
    bool m_Succeeded = false;

private:
    void StartSwing(float amount);
    void UpdateHeldPresent();
};
