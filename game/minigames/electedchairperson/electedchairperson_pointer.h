// A ballot-game player's pointer: an open hand, closed while the button is held. It remembers the first
// press of the game (which ends the click prompt) and a press over a ballot (which a human feels).
#pragma once
#include <cstdint>

#include "game/minigames/fe/feng_object.h"
#include "game/minigames/pointer/minigame_pointer.h"

class cMGComponentElectedChairpersonPointer : public cMGComponentPointer {
public:
    using cMGComponentPointer::Create;
    using cMGComponentPointer::Init;
    void Create(const char* package);
    void Init(std::uint32_t player, cSelectableObject* objects, std::uint32_t classSize, std::uint32_t count,
              ESelectionType selectionType, const char* streamName) override;
    void Deinit() override;
    void Update(const cTime* time) override;
    void OnPointerBtnDown(cSelectableObject* selected, EPointerButton button, bool flag) override;
    void OnPointerBtnUp(cSelectableObject* selected, EPointerButton button, bool flag) override;

    cFEngImage m_ClosedHands[4];
    cFEngImage m_OpenHands[4];
    std::uint32_t m_PlayerIndex = 0;
    bool m_HandOpen = true;
    bool m_HasEverClicked = false;
    bool m_GotBallot = false;  // for the one update after a press over a ballot
};
