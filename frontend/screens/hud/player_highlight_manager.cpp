/*
 * Keeps one player's corner lit and switches it when the wanted player changes. Initialise must
 * come before AddObject, because it empties the corners. SetCurrentPlayer and SetOverridePlayer
 * each store a number and leave the decision to CheckHighlight, which unlights the old corner and
 * lights the new one. A corner passes the call on to its objects, which either run a script or are
 * shown and hidden.
 */
#include "frontend/screens/hud/player_highlight_manager.h"

#include "frontend/engine/feng/fe_object.h"
#include "frontend/screens/fe_menu_screen.h"

void FEngPlayerHighlightManager::PlayerCorner::Object::RunScript(const std::uint32_t hash) const {
    if (m_pObject == nullptr) {
        return;
    }
    // An object without this script keeps the script it has.
    if (FEScript* script = m_pObject->FindScript(hash)) {
        m_pObject->SetScript(script, false);
    }
}

void FEngPlayerHighlightManager::PlayerCorner::Object::Highlight() const {
    if (m_HighlightStyle == UseScripts) {
        RunScript(sm_HighlightScriptHash);
    } else {
        cFeMenuScreen::UnIgnoreAndUnHideObject(m_pObject);
    }
}

void FEngPlayerHighlightManager::PlayerCorner::Object::Unhighlight() const {
    if (m_HighlightStyle == UseScripts) {
        RunScript(sm_UnhighlightScriptHash);
    } else {
        cFeMenuScreen::IgnoreAndHideObject(m_pObject);
    }
}

void FEngPlayerHighlightManager::PlayerCorner::Highlight() const {
    if (m_bDisabled) {
        return;
    }
    for (std::int32_t i = 0; i < m_ObjectCount; ++i) {
        m_pObjects[i].Highlight();
    }
}

void FEngPlayerHighlightManager::PlayerCorner::Unhighlight() const {
    if (m_bDisabled) {
        return;
    }
    for (std::int32_t i = 0; i < m_ObjectCount; ++i) {
        m_pObjects[i].Unhighlight();
    }
}

// Resetting the counts is enough to forget the old objects: the loops stop at m_ObjectCount, so
// stale pointers beyond it are not read.
void FEngPlayerHighlightManager::Initialise() {
    m_CurrentPlayer = -1;
    m_OverridePlayer = -1;
    m_HighlightedPlayer = -1;
    for (PlayerCorner& corner : m_PlayerCorners) {
        corner.m_ObjectCount = 0;
        corner.m_bDisabled = false;
    }
}

void FEngPlayerHighlightManager::Uninitialise() const {
    for (const PlayerCorner& corner : m_PlayerCorners) {
        corner.Unhighlight();
    }
}

void FEngPlayerHighlightManager::AddObject(const int player, FEObject* object, const EHighlightStyle style) {
    if (!IsPlayer(player)) {
        return;
    }
    PlayerCorner& corner = m_PlayerCorners[player];
    if (corner.m_ObjectCount >= kObjectsPerCorner) {
        return;
    }
    corner.m_pObjects[corner.m_ObjectCount++] = PlayerCorner::Object{object, style};
}

// Sets every corner, even if the highlighted player has not changed. CheckHighlight would return
// early then and leave newly added objects in whatever state they had.
void FEngPlayerHighlightManager::InitialiseHighlights() const {
    for (std::int32_t i = 0; i < kPlayers; ++i) {
        if (i == m_HighlightedPlayer) {
            m_PlayerCorners[i].Highlight();
        } else {
            m_PlayerCorners[i].Unhighlight();
        }
    }
}

void FEngPlayerHighlightManager::SetCurrentPlayer(const long player) {
    m_CurrentPlayer = static_cast<std::int32_t>(player);
    CheckHighlight();
}

void FEngPlayerHighlightManager::SetOverridePlayer(const long player) {
    m_OverridePlayer = static_cast<std::int32_t>(player);
    CheckHighlight();
}

void FEngPlayerHighlightManager::CheckHighlight() {
    // With current player 2 and override 0, corner 0 is lit; setting the override back to -1 makes
    // this 2 again, so the current player's corner returns without another call.
    const std::int32_t wanted = m_OverridePlayer != -1 ? m_OverridePlayer : m_CurrentPlayer;
    if (wanted == m_HighlightedPlayer) {
        return;
    }
    // A player outside 0-3 lights nothing, but is remembered like any other.
    if (IsPlayer(m_HighlightedPlayer)) {
        m_PlayerCorners[m_HighlightedPlayer].Unhighlight();
    }
    if (IsPlayer(wanted)) {
        m_PlayerCorners[wanted].Highlight();
    }
    m_HighlightedPlayer = wanted;
}
