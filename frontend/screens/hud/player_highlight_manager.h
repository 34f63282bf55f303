// Which of the four players' corners is lit: the current player's, unless an override player is set,
// which wins. Each corner holds up to four objects, lit either by their "Highlight"/"Unhighlight"
// scripts or by showing and hiding them.
#pragma once
#include <cstdint>

#include "frontend/engine/feng/fe_hash.h"

class FEObject;

class FEngPlayerHighlightManager {
public:
    enum EHighlightStyle : std::int32_t { UseScripts = 0, ShowAndHide = 1 };

    static constexpr std::int32_t kPlayers = 4;
    static constexpr std::int32_t kObjectsPerCorner = 4;

    class PlayerCorner {
    public:
        class Object {
        public:
            void Highlight() const;
            void Unhighlight() const;
            void RunScript(std::uint32_t hash) const;

            FEObject* m_pObject = nullptr;  // not owned
            EHighlightStyle m_HighlightStyle = UseScripts;
        };

        void Highlight() const;
        void Unhighlight() const;

        std::int32_t m_ObjectCount = 0;
        Object m_pObjects[kObjectsPerCorner];
        bool m_bDisabled = false;  // while set the objects are left as they are
    };

    void Initialise();
    void Uninitialise() const;
    // A fifth object of a corner, or a player outside 0-3, is ignored.
    void AddObject(int player, FEObject* object, EHighlightStyle style);
    void InitialiseHighlights() const;
    void SetCurrentPlayer(long player);
    void SetOverridePlayer(long player);
    void CheckHighlight();

    [[nodiscard]] std::int32_t HighlightedPlayer() const { return m_HighlightedPlayer; }

    static constexpr std::uint32_t sm_HighlightScriptHash = FEHashUpper("Highlight");
    static constexpr std::uint32_t sm_UnhighlightScriptHash = FEHashUpper("Unhighlight");

    PlayerCorner m_PlayerCorners[kPlayers];
    std::int32_t m_CurrentPlayer = -1;
    std::int32_t m_OverridePlayer = -1;
    std::int32_t m_HighlightedPlayer = -1;

private:
    [[nodiscard]] static bool IsPlayer(long player) { return player >= 0 && player < kPlayers; }
};
