// A part of a mini-game: a node of its game's component list, called in list order for every phase.
#pragma once

class cTime;
class cMiniGameBase;

class cMiniGameComponent {
public:
    cMiniGameComponent() = default;
    virtual ~cMiniGameComponent() = default;
    cMiniGameComponent(const cMiniGameComponent&) = delete;
    cMiniGameComponent& operator=(const cMiniGameComponent&) = delete;

    virtual void Create() { mpNextComponent = nullptr; }
    virtual void Destroy() {}
    virtual void Init() {}
    virtual void Deinit() {}
    virtual void Render() {}
    virtual void PreUpdate(const cTime*) {}
    virtual void Update(const cTime*) {}
    virtual void PostUpdate(const cTime*) {}
    virtual void AlwaysUpdate(const cTime*) {}
    [[nodiscard]] virtual bool IsLoaded() { return true; }
    virtual void OnMinigameStart() {}
    virtual void OnMinigameEnd() {}

    // Appends at the end of the chain that follows this node.
    void AddComponent(cMiniGameComponent* component);
    // Unlinks the first later node that is component; nothing when it is absent.
    void RemoveComponent(cMiniGameComponent* component);

    cMiniGameComponent* mpNextComponent = nullptr;

    // The game being created: set before any of its components is created, so they reach their game.
    static inline cMiniGameBase* _mpGameBase = nullptr;
};
