// What the manager and the components need of a mini-game: its players, its component list, each
// player's wealth index (the handicap) and its results.
#pragma once
#include <cstdint>

#include "frontend/engine/feng/fe_maths.h"

class cTime;
class cMiniGameComponent;
class FEPackage;
class FEObject;
namespace BrimboAudio {
struct AudioHash;
}

enum eMiniGameWealth : std::int32_t {
    eMiniGameWealth_NULL = -1,
    eMiniGameWealth_Richest = 0,
    eMiniGameWealth_Rich = 1,
    eMiniGameWealth_Average = 2,
    eMiniGameWealth_Poor = 3,
    eMiniGameWealth_SIZE = 4,
};

enum EInputUpdateFreq : std::int32_t { EIUF_Render = 0, EIUF_Update = 1 };

class cMiniGameBase {
public:
    cMiniGameBase() = default;
    virtual ~cMiniGameBase() = default;
    cMiniGameBase(const cMiniGameBase&) = delete;
    cMiniGameBase& operator=(const cMiniGameBase&) = delete;

    virtual void Create(std::uint8_t numPlayers, bool* humans);
    virtual void Destroy() { mpFirstComponent = nullptr; }
    virtual void Init();
    virtual void Deinit() { mpFEngScreen = nullptr; }
    virtual void Render() {}
    virtual void Update(const cTime* time) = 0;
    virtual void AlwaysUpdate(const cTime*) {}
    virtual void BaseRender();
    virtual void BaseUpdate(const cTime* time);
    virtual void BaseAlwaysUpdate(const cTime* time);
    virtual void OnMinigameCountDownStart() {}
    virtual void OnMinigameIntroScreenDisappear() {}
    virtual void OnMinigameStart();
    virtual void OnMinigameEnd();
    virtual void ExitGame();
    // The pause menu has closed (the framework resumes its music).
    virtual void OnUnpause() {}

    void AddComponent(cMiniGameComponent* component);
    void RemoveComponent(cMiniGameComponent* component);
    [[nodiscard]] bool AreAllComponentsLoaded() const;
    void RenderAllComponents();
    void PreUpdateAllComponents(const cTime* time);
    void UpdateAllComponents(const cTime* time);
    void PostUpdateAllComponents(const cTime* time);
    void AlwaysUpdateAllComponents(const cTime* time);
    void CalculateWealthIndices();
    void SetResult(const FEVector3& position, std::uint8_t player, std::uint8_t place);
    void FillOutMiniGameManagerResults() const;
    [[nodiscard]] FEObject* GetFEngObject(std::uint32_t hash) const;
    // A game passes this when it pushes its own package: the package becomes its mpFEngScreen.
    static void PackageLoadedCallback(FEPackage* package, void* game);

    // The game's own clock (the framework's); none for a game without one.
    [[nodiscard]] virtual const cTime* GetMiniGameTime() const { return nullptr; }

    [[nodiscard]] bool IsPlayerHuman(std::uint32_t player) const {
        return mpabIsPlayerHuman != nullptr && player < 4 && mpabIsPlayerHuman[player];
    }

    FEPackage* mpFEngScreen = nullptr;
    cMiniGameComponent* mpFirstComponent = nullptr;
    eMiniGameWealth maeWealthForPlayer[4] = {eMiniGameWealth_Poor, eMiniGameWealth_Poor, eMiniGameWealth_Poor,
                                             eMiniGameWealth_Poor};
    bool* mpabIsPlayerHuman = nullptr;  // the manager's array, not a copy
    std::uint8_t mau8ResultIndicesForPlayer[4] = {0, 1, 2, 3};
    FEVector3 maResultPositionsForPlayer[4];
    std::uint8_t mu8NumPlayers = 0;
    EInputUpdateFreq mInputUpdateFrequency = EIUF_Update;
    const BrimboAudio::AudioHash* m_pStartingSpeech = nullptr;  // the instruction voice, set at launch
};
