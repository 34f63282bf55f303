/*
 * Groups up to four property tiles into one set and answers questions about their owners,
 * buildings and price. Create stores the banker and empties the set, Init then fixes how many
 * slots count, and SetProperty fills them, so they must run in that order. The queries walk the
 * counted slots and read owner and building level from the tiles on each call, with nothing cached
 * here. A slot may still be null, and each query decides for itself what that means.
 */
#include "game/rules/board/vantor_set.h"

#include "game/rules/board/player_state.h"
#include "game/rules/board/tile.h"
#include "game/rules/services/board_scene_services.h"

// The count stays 0 after this, so PlayerHoldsVantor and the searches find nothing until Init is
// called again with the real size.
void cVNVantor::Create(Vant::cVNBasePlayer* banker) {
    m_pBanker = banker;
    Init(0);
}

void cVNVantor::Init(std::int32_t count) {
    // Clamped to the array size, since every loop below trusts this count: -1 becomes 0 and 6
    // becomes 4.
    m_NumProperties = count < 0 ? 0 : count > kMaxProperties ? kMaxProperties : count;
    for (cVNPropertyTile*& property : m_ppaProperties) {
        property = nullptr;
    }
}

void cVNVantor::SetProperty(std::int32_t index, cVNPropertyTile* property) {
    // Checked against the array size and not the count: a tile put in slot 3 of a two-tile set is
    // stored, but the loops do not reach it.
    if (index < 0 || index >= kMaxProperties) {
        return;
    }
    m_ppaProperties[index] = property;
    if (property != nullptr) {
        property->m_pVantor = this;
    }
}

// One building on any tile blocks the whole set, not just that tile. Null slots are skipped, so an
// empty set can trade.
bool cVNVantor::CanTrade() const {
    for (std::int32_t i = 0; i < m_NumProperties; ++i) {
        if (m_ppaProperties[i] != nullptr && m_ppaProperties[i]->m_PropertyCondition > 0) {
            return false;
        }
    }
    return true;
}

// Each tile is measured against its own m_LockLevel, and a null slot makes the answer false,
// unlike in CanTrade.
bool cVNVantor::FullyBuilt() const {
    for (std::int32_t i = 0; i < m_NumProperties; ++i) {
        if (m_ppaProperties[i] == nullptr ||
            m_ppaProperties[i]->m_PropertyCondition != m_ppaProperties[i]->m_LockLevel) {
            return false;
        }
    }
    return true;
}

bool cVNVantor::PlayerHoldsVantor(const Vant::cVNBasePlayer* player) const {
    // Without this test the loop would run zero times and report an empty set as held.
    if (m_NumProperties == 0) {
        return false;
    }
    for (std::int32_t i = 0; i < m_NumProperties; ++i) {
        if (m_ppaProperties[i] == nullptr || m_ppaProperties[i]->m_pOwnedPlayer != player) {
            return false;
        }
    }
    return true;
}

bool cVNVantor::AnyPlayerHoldsVantor() const {
    if (m_NumProperties == 0 || m_ppaProperties[0] == nullptr) {
        return false;
    }
    // Whoever holds the whole set must own slot 0, so its owner is the only candidate to test.
    // Null and the banker are ruled out first, because PlayerHoldsVantor would accept either as a
    // holder.
    const Vant::cVNBasePlayer* owner = m_ppaProperties[0]->m_pOwnedPlayer;
    return owner != nullptr && owner != m_pBanker && PlayerHoldsVantor(owner);
}

std::int32_t cVNVantor::GetNumPropertiesHeldByPlayer(const Vant::cVNBasePlayer* player) const {
    std::int32_t held = 0;
    for (std::int32_t i = 0; i < m_NumProperties; ++i) {
        // The conditional binds more loosely than &&, so the whole test picks 1 or 0 and a null
        // slot adds nothing.
        held += m_ppaProperties[i] != nullptr && m_ppaProperties[i]->m_pOwnedPlayer == player ? 1 : 0;
    }
    return held;
}

bool cVNVantor::DoesAnotherPlayerOwnAProperty(const Vant::cVNBasePlayer* player) const {
    for (std::int32_t i = 0; i < m_NumProperties; ++i) {
        const Vant::cVNBasePlayer* owner = m_ppaProperties[i] != nullptr ? m_ppaProperties[i]->m_pOwnedPlayer : nullptr;
        // Tiles without an owner and tiles of the banker do not count as taken by a rival.
        if (owner != nullptr && owner != player && owner != m_pBanker) {
            return true;
        }
    }
    return false;
}

cVNPropertyTile* cVNVantor::GetFirstPropertyOwnedBy(std::int32_t playerID) const {
    for (std::int32_t i = 0; i < m_NumProperties; ++i) {
        cVNPropertyTile* property = m_ppaProperties[i];
        // The owner is tested for null before its ID is read. The lowest matching slot wins.
        if (property != nullptr && property->m_pOwnedPlayer != nullptr &&
            property->m_pOwnedPlayer->GetPlayerID() == playerID) {
            return property;
        }
    }
    return nullptr;
}

std::int32_t cVNVantor::CalcValue(std::int32_t level) const {
    std::int32_t sum = 0;
    for (std::int32_t i = 0; i < m_NumProperties; ++i) {
        sum += m_ppaProperties[i] != nullptr ? m_ppaProperties[i]->m_Value : 0;
    }
    // Twice the summed tile values, times level + 1: two tiles worth 60 each give 240 at level 0
    // and 480 at level 1.
    return 2 * sum * (level + 1);
}

std::int32_t cVNVantor::GetPropertyIndex(const cVNPropertyTile* property) const {
    for (std::int32_t i = 0; i < m_NumProperties; ++i) {
        // A null argument must not match, or it would return the index of the first empty slot.
        if (property != nullptr && m_ppaProperties[i] == property) {
            return i;
        }
    }
    return -1;
}

std::int32_t cVNVantor::GetVantorIndex() const {
    if (m_NumProperties == 0 || m_ppaProperties[0] == nullptr) {
        return -1;
    }
    // Every position of a colour is listed, so whichever of its tiles sits in slot 0 gives the
    // same number: 6, 8 and 9 all give 1.
    switch (m_ppaProperties[0]->m_TileID) {
        case 1:
        case 3:
            return 0;
        case 6:
        case 8:
        case 9:
            return 1;
        case 11:
        case 13:
        case 14:
            return 2;
        case 16:
        case 18:
        case 19:
            return 3;
        case 21:
        case 23:
        case 24:
            return 4;
        case 26:
        case 27:
        case 29:
            return 5;
        case 31:
        case 32:
        case 34:
            return 6;
        case 37:
        case 39:
            return 7;
        case 5:
        case 15:
        case 25:
        case 35:
            return 8;
        case 12:
        case 28:
            return 9;
        default:
            return -1;
    }
}

void cVNVantor::ShowVantorFlagForAllProperties() const {
    iBoardSceneServices* board = Service<iBoardSceneServices>::Get();
    // Without a scene there is nothing to draw on, and the rules state is not touched here.
    if (board == nullptr) {
        return;
    }
    for (std::int32_t i = 0; i < m_NumProperties; ++i) {
        if (m_ppaProperties[i] != nullptr) {
            board->ShowPropertyVantorFlag(m_ppaProperties[i]);
        }
    }
}
