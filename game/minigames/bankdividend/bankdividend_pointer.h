// A bank-game player's pointer: an open hand that grabs a bag, a closed hand with an aiming arrow while the
// pointer is dragged away from the grabbed bag, and the throw on release. Humans and computer players share it.
#pragma once
#include <cstdint>

#include "frontend/engine/feng/fe_maths.h"
#include "game/minigames/fe/feng_object.h"
#include "game/minigames/pointer/minigame_pointer.h"

class cFEngObjectBag;

class cMGComponentBankDividendPointer : public cMGComponentPointer {
public:
    static constexpr std::uint32_t kArrowHead = 0;
    static constexpr std::uint32_t kArrowBody = 1;
    static constexpr std::uint32_t kArrowTail = 2;
    static constexpr float kArrowHeadOffset = 40.0f;
    static constexpr float kArrowBodyOffset = 8.0f;

    using cMGComponentPointer::Create;
    using cMGComponentPointer::Init;
    void Create(const char* packageName);
    void Init(std::uint32_t player, cSelectableObject* objects, std::uint32_t stride, std::uint32_t count,
              ESelectionType selectionType, const char* streamName) override;
    void Deinit() override;
    void Render() override;
    void OnPointerBtnDown(cSelectableObject* object, EPointerButton button, bool flag) override;
    void OnPointerBtnUp(cSelectableObject* object, EPointerButton button, bool flag) override;

    FEVector3 mvMouseDownPosition;
    cFEngImage mClosedHand;
    cFEngImage mOpenHand;
    cFEngImage mTarget;
    cFEngObject mArrows[4];
    cFEngImage maArrowSections[4][3];
    bool mbHandOpen = true;
    bool mbInAimMode = false;
    bool mbPointerMovementDisabled = false;
    std::uint32_t m_PlayerId = 0;
    cFEngObjectBag* mpGrabbedBag = nullptr;

private:
    [[nodiscard]] FEObject* FindPackageObject(std::uint32_t hash) const;
    void ShowHand(bool open);
};
