// A school-bag player's hand: open until it presses on a book, closed while it holds one, and a cross
// while the held book is too wide for the player's bag.
#pragma once
#include <cstdint>

#include "game/minigames/fe/feng_object.h"
#include "game/minigames/pointer/minigame_pointer.h"

class Book;

class cMGComponentSchoolTaxPointer : public cMGComponentPointer {
public:
    using cMGComponentPointer::Create;
    using cMGComponentPointer::Init;
    void Create(const char* package);
    void Destroy() override;
    void Init(std::uint32_t player, cSelectableObject* objects, std::uint32_t stride, std::uint32_t count,
              ESelectionType selectionType, const char* streamName) override;
    void Deinit() override;
    void Update(const cTime* time) override;
    void OnPointerBtnDown(cSelectableObject* object, EPointerButton button, bool flag) override;
    void OnPointerBtnUp(cSelectableObject* object, EPointerButton button, bool flag) override;

    // Lets go of the held book, if any; makeIdle lets it fall.
    void ResetBookGrabbed(bool makeIdle);
    void ShowCross() const { m_Cross.Show(); }
    void HideCross() const { m_Cross.Hide(); }
    void HidePointer();
    void ForceOpenHand();

    cFEngImage m_ClosedHands[4];
    cFEngImage m_OpenHands[4];
    cFEngObject m_Cross;
    std::uint32_t m_PlayerIndex = 0;
    bool m_HandOpen = true;
    bool m_GotBallot = false;  // pressed on a book this step
    bool m_PointerVisible = true;
    bool m_SetBookPos = true;  // false while the held book is over the bag
    Book* m_pBookGrabbed = nullptr;

private:
    void Release(Book& book);
    void ShowHand() const;
};
