// The school-bag game: every player grabs his own books with the remote's pointer and drops them into
// his bag, beating the last one in with a shake, while moving the others' books out of their reach; the
// first with a full bag wins, and a 30-second clock, with a bell at 20, ends the rest.
#pragma once
#include <cstdint>

#include "frontend/engine/feng/fe_maths.h"
#include "game/minigames/common/timer.h"
#include "game/minigames/fe/feng_object.h"
#include "game/minigames/framework/minigame_framework.h"
#include "game/minigames/schooltax/schooltax_book.h"
#include "game/minigames/schooltax/schooltax_per_player.h"
#include "game/minigames/schooltax/schooltax_rules.h"

class cMiniGameSchoolTax : public cMiniGameFramework {
public:
    static constexpr const char* kPackage = "SchoolTax_KPW_169.fng";
    static constexpr const char* kIntroPackage = "MG_Intro_SchoolTax_KPW_.fng";
    static constexpr const char* kInstructionPackage = "MG_Instruction_SchoolTax_KPW_.fng";
    static constexpr const char* kEndStatesPackage = "MG_EndStates_SchoolTax.fng";
    static constexpr std::uint8_t kBookFlags = 0x12;  // draggable, and brought back inside the safe width
    static constexpr FEVector3 kTimerPosition{400.0f, -360.0f, 100.0f};
    static constexpr FEVector3 kUnusedBookPosition{900.0f, 0.0f, 99.0f};
    static constexpr float kReachedSquared = 0.5f;

    using cMiniGameFramework::Create;
    void Create(std::uint8_t numPlayers, bool* humans) override;
    void Destroy() override;
    void Init() override;
    void Deinit() override;
    void Update(const cTime* time) override;
    void OnMinigameCountDownStart() override;
    void OnMinigameStart() override;
    void OnMinigameEnd() override;

    void PlaceBooks();
    [[nodiscard]] FEVector3 GetBagPos(std::uint32_t player) const;
    [[nodiscard]] cMGComponentSchoolTaxPerPlayer* PerPlayer(const std::uint32_t player) const {
        return player < 4 ? m_pSchoolTaxPerPlayerComponent[player] : nullptr;
    }

    cMGComponentSchoolTaxPerPlayer* m_pSchoolTaxPerPlayerComponent[4] = {};
    bool m_aSchoolTaxPerPlayerFinished[4] = {};
    cMGComponentTimer* m_pTimerComponent = nullptr;
    cFEngObject m_PlaceBooksArea;
    cFEngObject m_BagHangPos;
    cFEngObject m_BagPositions[4];
    cFEngObject m_Backgrounds[2][6];  // wide screen, then 4:3
    Book m_Books[SchoolTax::kNumBooks];
    std::int32_t m_NumBooksLeft[4] = {};
    bool m_HasPlayedBell = false;
    bool m_PlayingShakeSound = false;
    Book* m_pTargetBooks[4] = {};
    SchoolTax::AIState m_AIStates[4] = {};
    FEVector2 m_TargetPositions[4] = {};
    cTime m_LastAction[4] = {cTime(0), cTime(0), cTime(0), cTime(0)};
    float m_DelayTime[4] = {};

private:
    void DoResults(std::uint32_t player);
    void UpdateComputer(std::uint32_t player, const cTime& now);
    void UpdateBook(Book& book, float step);
    void CollectBook(Book& book);
    void SetAIState(std::uint32_t player, SchoolTax::AIState state, float delay, const cTime& now);
    [[nodiscard]] bool Reached(const cMGComponentSchoolTaxPointer& hand) const;
};
