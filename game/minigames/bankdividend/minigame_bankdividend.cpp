#include "game/minigames/bankdividend/minigame_bankdividend.h"

#include "audio/game/audio_interface.h"
#include "frontend/engine/feng/fe_hash.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/screens/vantor_feng.h"
#include "game/minigames/bankdividend/bankdividend_sounds.h"
#include "game/minigames/base/minigame_components_alloc.h"

namespace BankDividend {
namespace {

constexpr std::uint32_t BagHash(const char* colour, const std::uint32_t bag) {
    char name[16] = {};
    std::uint32_t n = 0;
    for (; colour[n] != '\0'; ++n) {
        name[n] = colour[n];
    }
    for (const char c : {'B', 'a', 'g'}) {
        name[n++] = c;
    }
    name[n] = static_cast<char>('0' + bag);
    return FEHashUpper(name);
}

constexpr std::uint32_t kaauPerPlayerBagHashes[4][kBagsPerPlayer] = {
    {BagHash("Blue", 0), BagHash("Blue", 1), BagHash("Blue", 2), BagHash("Blue", 3), BagHash("Blue", 4),
     BagHash("Blue", 5)},
    {BagHash("Red", 0), BagHash("Red", 1), BagHash("Red", 2), BagHash("Red", 3), BagHash("Red", 4), BagHash("Red", 5)},
    {BagHash("Green", 0), BagHash("Green", 1), BagHash("Green", 2), BagHash("Green", 3), BagHash("Green", 4),
     BagHash("Green", 5)},
    {BagHash("Yellow", 0), BagHash("Yellow", 1), BagHash("Yellow", 2), BagHash("Yellow", 3), BagHash("Yellow", 4),
     BagHash("Yellow", 5)}};
static_assert(kaauPerPlayerBagHashes[1][3] == FEHashUpper("RedBag3"));

constexpr std::uint32_t kauPerPlayerSafeInternalHashes[4] = {FEHashUpper("SafeInternal0"), FEHashUpper("SafeInternal1"),
                                                             FEHashUpper("SafeInternal2"),
                                                             FEHashUpper("SafeInternal3")};

}  // namespace
}  // namespace BankDividend

void cMiniGameBankDividend::Create(const std::uint8_t numPlayers, bool* humans) {
    VantorFEng::PushPackage(kPackage, 0, &cMiniGameBase::PackageLoadedCallback, this);
    cMiniGameFramework::Create(numPlayers, humans, kIntroPackage, kInstructionPackage, kEndStatesPackage);
    mInputUpdateFrequency = EIUF_Render;
    for (std::uint32_t i = 0; i < 4; ++i) {
        mabBankDividendPerPlayerFinished[i] = false;
    }
    MiniGameComponents::CreatePerPlayer(*this, mpBankDividendPerPlayerComponent);
    mTimerComponent.Create();
    AddComponent(&mTimerComponent);
}

void cMiniGameBankDividend::Destroy() {
    MiniGameComponents::DestroyPerPlayer(mpBankDividendPerPlayerComponent);
    mTimerComponent.Destroy();
    cMiniGameFramework::Destroy();
}

FEVector3 cMiniGameBankDividend::SafePosition(const std::uint32_t player) const {
    FEObject* safe = GetFEngObject(BankDividend::kauPerPlayerSafeInternalHashes[player & 3]);
    return safe != nullptr ? safe->GetPosition() : FEVector3{};
}

void cMiniGameBankDividend::Init() {
    using namespace BankDividend;
    cMiniGameFramework::Init();
    for (std::uint32_t p = 0; p < mu8NumPlayers && p < 4; ++p) {
        for (std::uint32_t b = 0; b < kBagsPerPlayer; ++b) {
            cFEngObjectBag& bag = maBags[kBagsPerPlayer * p + b];
            bag.Init(GetFEngObject(kaauPerPlayerBagHashes[p][b]));
            bag.m_Type = eST_CIRCLE;
            bag.mrRadius = kBagHitRadius * bag.GetObject()->GetSize().y;
        }
    }
    for (std::uint32_t p = 0; p < 4; ++p) {
        cMGComponentBankDividendPerPlayer* player = mpBankDividendPerPlayerComponent[p];
        mabBankDividendPerPlayerFinished[p] = false;
        if (player != nullptr) {
            player->Init(p, maeWealthForPlayer[p], SafePosition(p), maBags, kNumBags, &maBags[kBagsPerPlayer * p],
                         kBagsPerPlayer);
        }
    }
    cFEngObjectBag::mgrInSafeZ = kInSafeZ;
    if (mTimerComponent.mpRootGroup != nullptr) {
        mTimerComponent.mpRootGroup->SetPosition(kTimerPosition, false);
    }
    mTimerComponent.Init(kTimerSeconds);
    // The timer runs unseen: this game has no time limit.
    if (mTimerComponent.mpRootGroup != nullptr) {
        HideFEngObject(mTimerComponent.mpRootGroup);
    }
}

void cMiniGameBankDividend::Deinit() {
    for (cMGComponentBankDividendPerPlayer* player : mpBankDividendPerPlayerComponent) {
        if (player != nullptr) {
            player->Deinit();
        }
    }
    for (cFEngObjectBag& bag : maBags) {
        bag.cFEngDynamicImage::Deinit();
        bag.cSelectableObject::Deinit();
    }
    mTimerComponent.Deinit();
    cMiniGameFramework::Deinit();
}

void cMiniGameBankDividend::OnMinigameCountDownStart() {
    for (cMGComponentBankDividendPerPlayer* player : mpBankDividendPerPlayerComponent) {
        if (player != nullptr) {
            player->ActivatePointer();
        }
    }
}

void cMiniGameBankDividend::OnMinigameStart() {
    cMiniGameFramework::OnMinigameStart();
    mTimerComponent.StartClock();
    gAudioInterface.PlayMusic(&Sounds::Music::Minigame::g_BankDividend);
}

void cMiniGameBankDividend::OnMinigameEnd() {
    cMiniGameFramework::OnMinigameEnd();
    gAudioInterface.PlayMusic(&Sounds::Music::Minigame::g_BankDividendEnd);
}

void cMiniGameBankDividend::Update(const cTime* time) {
    std::uint32_t active = 0;
    for (const cMGComponentBankDividendPerPlayer* player : mpBankDividendPerPlayerComponent) {
        if (player != nullptr && player->muNumBagsLeftToCollect > 0 && !player->mbIsGameOver) {
            ++active;
        }
    }
    const bool over = active <= 1;
    for (std::uint32_t p = 0; p < 4; ++p) {
        cMGComponentBankDividendPerPlayer* player = mpBankDividendPerPlayerComponent[p];
        if (player == nullptr || mabBankDividendPerPlayerFinished[p]) {
            continue;
        }
        if (over || player->muNumBagsLeftToCollect == 0 || player->mbIsGameOver) {
            mabBankDividendPerPlayerFinished[p] = true;
            player->OnGameFinished();
            DoResults(p);
        }
    }
    if (over) {
        bool settling = false;
        for (const cFEngObjectBag& bag : maBags) {
            settling = settling || bag.meState == eBagState_Thrown || bag.meState == eBagState_InSafe;
        }
        if (!settling) {
            SetState(eMiniGameFrameworkState_WaitForExit);
            return;
        }
    }
    for (cFEngObjectBag& bag : maBags) {
        const std::uint32_t thrower = bag.muPlayerIndex;
        bag.Update(time);
        cMGComponentBankDividendPerPlayer* player = PerPlayer(thrower);
        if (bag.meState == eBagState_Thrown && player != nullptr && player->IsBagInSafe(&bag)) {
            const float x = player->RootPosition().x;
            bag.SetIsInSafe(x - kSafeHalfWidth, x + kSafeHalfWidth);
            player->CollectedBag(&bag);
        }
    }
}

void cMiniGameBankDividend::DoResults(const std::uint32_t player) {
    FEVector3 position = SafePosition(player);
    position.z = kResultZ;
    BankDividend::cResultEntry entries[4];
    std::uint32_t count = 0;
    for (std::uint32_t p = 0; p < 4; ++p) {
        if (const cMGComponentBankDividendPerPlayer* component = mpBankDividendPerPlayerComponent[p]) {
            entries[count++] = {p, component->muNumBagsLeftToCollect, component->mLastBagCollectedTime};
        }
    }
    const std::uint32_t place = BankDividend::PlaceOf(player, entries, count);
    const cMGComponentBankDividendPerPlayer* component = mpBankDividendPerPlayerComponent[player];
    const bool succeeded = component != nullptr && component->muNumBagsLeftToCollect == 0;
    mResultsScreenComponent.ShowResult(position, player, place, succeeded);
    SetResult(position, static_cast<std::uint8_t>(player), static_cast<std::uint8_t>(place));
}
