#include "game/minigames/base/minigame_base.h"

#include <algorithm>

#include "frontend/engine/feng/fe_package.h"
#include "frontend/screens/vantor_feng.h"
#include "game/minigames/base/minigame_component.h"
#include "game/minigames/manager/minigame_manager.h"
#include "game/rules/services/frontend_engine_services.h"

void cMiniGameBase::Create(std::uint8_t numPlayers, bool* humans) {
    cMiniGameComponent::_mpGameBase = this;
    mpFEngScreen = nullptr;
    mpFirstComponent = nullptr;
    mu8NumPlayers = std::min<std::uint8_t>(numPlayers, 4);
    mpabIsPlayerHuman = humans;
    mInputUpdateFrequency = EIUF_Update;
    for (std::uint8_t p = 0; p < 4; ++p) {
        mau8ResultIndicesForPlayer[p] = p;
        maResultPositionsForPlayer[p] = {};
    }
    CalculateWealthIndices();
    VantorFEng::SwitchToFEngCamera();
}

void cMiniGameBase::Init() {
    if (iFrontEndEngineServices* fe = Service<iFrontEndEngineServices>::Get()) {
        fe->SetCurrentPointerEnabled(false);
    }
}

void cMiniGameBase::AddComponent(cMiniGameComponent* component) {
    if (mpFirstComponent == nullptr) {
        mpFirstComponent = component;
    } else {
        mpFirstComponent->AddComponent(component);
    }
}

void cMiniGameBase::RemoveComponent(cMiniGameComponent* component) {
    if (mpFirstComponent == nullptr) {
        return;
    }
    if (mpFirstComponent == component) {
        mpFirstComponent = component->mpNextComponent;
    } else {
        mpFirstComponent->RemoveComponent(component);
    }
}

bool cMiniGameBase::AreAllComponentsLoaded() const {
    for (cMiniGameComponent* c = mpFirstComponent; c != nullptr; c = c->mpNextComponent) {
        if (!c->IsLoaded()) {
            return false;
        }
    }
    return true;
}

// A phase may unlink the component it runs on (the framework removes finished screens), so the next node
// is read after the call, from the list as it then stands.
void cMiniGameBase::RenderAllComponents() {
    for (cMiniGameComponent* c = mpFirstComponent; c != nullptr; c = c->mpNextComponent) {
        c->Render();
    }
}

void cMiniGameBase::PreUpdateAllComponents(const cTime* time) {
    for (cMiniGameComponent* c = mpFirstComponent; c != nullptr; c = c->mpNextComponent) {
        c->PreUpdate(time);
    }
}

void cMiniGameBase::UpdateAllComponents(const cTime* time) {
    for (cMiniGameComponent* c = mpFirstComponent; c != nullptr; c = c->mpNextComponent) {
        c->Update(time);
    }
}

void cMiniGameBase::PostUpdateAllComponents(const cTime* time) {
    for (cMiniGameComponent* c = mpFirstComponent; c != nullptr; c = c->mpNextComponent) {
        c->PostUpdate(time);
    }
}

void cMiniGameBase::AlwaysUpdateAllComponents(const cTime* time) {
    for (cMiniGameComponent* c = mpFirstComponent; c != nullptr; c = c->mpNextComponent) {
        c->AlwaysUpdate(time);
    }
}

void cMiniGameBase::BaseUpdate(const cTime* time) {
    PreUpdateAllComponents(time);
    Update(time);
    UpdateAllComponents(time);
    PostUpdateAllComponents(time);
}

void cMiniGameBase::BaseRender() {
    if (gMiniGameManager.mData.mbIsPaused) {
        return;
    }
    RenderAllComponents();
    Render();
}

void cMiniGameBase::BaseAlwaysUpdate(const cTime* time) {
    if (gMiniGameManager.mData.mbIsPaused) {
        return;
    }
    AlwaysUpdate(time);
    AlwaysUpdateAllComponents(time);
}

void cMiniGameBase::OnMinigameStart() {
    for (cMiniGameComponent* c = mpFirstComponent; c != nullptr; c = c->mpNextComponent) {
        c->OnMinigameStart();
    }
}

void cMiniGameBase::OnMinigameEnd() {
    for (cMiniGameComponent* c = mpFirstComponent; c != nullptr; c = c->mpNextComponent) {
        c->OnMinigameEnd();
    }
}

void cMiniGameBase::ExitGame() {
    gMiniGameManager.ExitMiniGame(true);
}

void cMiniGameBase::CalculateWealthIndices() {
    if (gMiniGameManager.mbIsMinigameOnlyMode) {
        for (std::uint32_t p = 0; p < 4; ++p) {
            maeWealthForPlayer[p] = gMiniGameManager.maeMinigameModeWealth[p];
        }
        return;
    }
    const std::int32_t* wealth = gMiniGameManager.mData.manPlayerTotalWealth;
    const std::uint32_t n = mu8NumPlayers;
    if (n == 0) {
        return;
    }
    std::int64_t top = wealth[0];
    std::int64_t bottom = wealth[0];
    for (std::uint32_t p = 1; p < n; ++p) {
        top = std::max<std::int64_t>(top, wealth[p]);
        bottom = std::min<std::int64_t>(bottom, wealth[p]);
    }
    const std::int64_t range = top - bottom;
    for (std::uint32_t p = 0; p < n; ++p) {
        maeWealthForPlayer[p] =
            range == 0 ? eMiniGameWealth_Poor : static_cast<eMiniGameWealth>(n * (top - wealth[p]) / (range + 1));
    }
}

void cMiniGameBase::SetResult(const FEVector3& position, std::uint8_t player, std::uint8_t place) {
    if (player >= 4) {
        return;
    }
    mau8ResultIndicesForPlayer[player] = place;
    maResultPositionsForPlayer[player] = position;
}

void cMiniGameBase::FillOutMiniGameManagerResults() const {
    cMiniGameManagerData& data = gMiniGameManager.mData;
    for (std::uint32_t p = 0; p < 4; ++p) {
        data.mau8ResultIndicesForPlayer[p] = mau8ResultIndicesForPlayer[p];
        data.maResultPositionsForPlayer[p] = {maResultPositionsForPlayer[p].x, maResultPositionsForPlayer[p].y,
                                              maResultPositionsForPlayer[p].z};
    }
}

FEObject* cMiniGameBase::GetFEngObject(std::uint32_t hash) const {
    return mpFEngScreen != nullptr ? mpFEngScreen->FindObjectByHash(hash) : nullptr;
}

void cMiniGameBase::PackageLoadedCallback(FEPackage* package, void* game) {
    if (game != nullptr) {
        static_cast<cMiniGameBase*>(game)->mpFEngScreen = package;
    }
}
