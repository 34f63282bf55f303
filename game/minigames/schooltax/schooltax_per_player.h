// One school-bag player: the bag with its landing area and the marks where books vanish and are beaten
// down, the down arrow and the player's logo, the hand that carries books, the shake that beats the last
// book in, a rumble and the prompt to shake.
#pragma once
#include <cstdint>

#include "foundation/maths/time.h"
#include "foundation/maths/vector.h"
#include "game/minigames/base/minigame_component_fe_package.h"
#include "game/minigames/common/control_prompts.h"
#include "game/minigames/common/input_move.h"
#include "game/minigames/common/rumble.h"
#include "game/minigames/fe/feng_object.h"
#include "game/minigames/schooltax/schooltax_pointer.h"
#include "game/minigames/schooltax/schooltax_rules.h"

class Book;

class cMGComponentSchoolTaxPerPlayer : public cMiniGameComponentFEPackage {
public:
    static constexpr const char* kPackage = "SchoolTaxPerPlayer_KPW_169.fng";
    static constexpr const char* kPointerPackage = "SchoolTaxPointer_KPW_169.fng";
    static constexpr const char* m_kapacStreamNames[4] = {"SchoolTax_Player0", "SchoolTax_Player1", "SchoolTax_Player2",
                                                          "SchoolTax_Player3"};
    static constexpr FEVector3 kPromptOffset{0.0f, -200.0f, 70.0f};
    static constexpr float kGrabRumble = 0.015f;

    void Create() override;
    void Destroy() override;
    using cMiniGameComponentFEPackage::Init;
    void Init(std::uint32_t playerIndex, std::int32_t wealth, Book* books, std::uint32_t numBooks);
    void Deinit() override;
    void Update(const cTime* time) override;
    void PostUpdate(const cTime* time) override;

    void ActivatePointer() const { m_PointerComponent.mRootGroupWrapper.Show(); }
    [[nodiscard]] bool IsShaking(cVector& shake) const;
    [[nodiscard]] bool HasGotAllBooks() const { return m_GotAllBooks; }
    [[nodiscard]] bool HasFinished() const { return m_GotAllBooks || m_ForcedToFinish; }
    void ReceivedBook(const Book* book, std::int32_t booksLeft);
    void BeatingDownBook();
    void RefreshBag();
    void Finish(bool gotAll);
    // The landing area's box in the game's space.
    [[nodiscard]] SchoolTax::cBox LandingArea() const;
    [[nodiscard]] FEVector3 Root() const;

    cMGComponentSchoolTaxPointer m_PointerComponent;
    cMGComponentInputMove m_ShakeComponent;
    cMGComponentRumble m_RumbleComponent;
    cMGComponentControlPrompts m_ControlPromptsComponent;
    std::uint32_t m_PlayerIndex = 0;
    std::int32_t m_BooksCount = 0;
    cTime m_RumbleTime{0};
    bool m_Rumbling = false;
    SchoolTax::AIState m_AIState = SchoolTax::eAI_Human;
    cFEngObject m_BagStates[4];  // the bag's picture by class
    cFEngObject m_BookLandArea;
    cFEngObject m_MaxBookSize;
    cFEngObject m_DisappearBooksPos;
    cFEngObject m_BookBeatPos;
    cFEngObject m_DownArrow;
    cFEngObject m_PlayerLogos[4];
    std::uint32_t m_uRank = 0;
    cVector m_OldShakeDelta{0.0f, 0.0f, 0.0f};
    bool m_PointerVisible = true;
    bool m_GotAllBooks = false;
    bool m_ForcedToFinish = false;
    cTime m_FinishTime{0};
};
