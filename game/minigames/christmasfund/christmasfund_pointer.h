// A stocking-game player's hand: open while empty, closed while A is held, carrying the present it
// grabbed. Only a present lying free can be grabbed.
#pragma once
#include <cstdint>

#include "game/minigames/fe/feng_object.h"
#include "game/minigames/pointer/minigame_pointer.h"

class Present;

class cMGComponentChristmasFundPointer : public cMGComponentPointer {
public:
    using cMGComponentPointer::Create;
    using cMGComponentPointer::Init;
    void Create(const char* package);
    void Init(std::uint32_t player, cSelectableObject* objects, std::uint32_t objectSize, std::uint32_t count,
              ESelectionType selectionType, const char* streamName) override;
    void Deinit() override;
    void Update(const cTime* time) override;
    void OnPointerBtnDown(cSelectableObject* object, EPointerButton button, bool changed) override;
    void OnPointerBtnUp(cSelectableObject* object, EPointerButton button, bool changed) override;

    // Lets go of the held present, putting it back to lie free when resetState.
    void ResetPresentGrabbed(bool resetState);
    void ForceOpenHand();
    void HidePointer();
    void HideCross() const { m_Cross.Hide(); }
    void ShowCross() const {}

    cFEngImage m_ClosedHands[4];
    cFEngImage m_OpenHands[4];
    cFEngObject m_Cross;
    std::uint32_t m_PlayerIndex = 0;
    bool m_HandOpen = true;
    bool m_GotBallot = false;
    bool m_SetPresentPos = true;
    bool m_PointerVisible = true;
    Present* m_pPresentGrabbed = nullptr;

private:
    [[nodiscard]] FEObject* FindPackageObject(std::uint32_t hash) const;
    void ShowHands() const;
};
