/*
 * Builds the model of one board and answers questions about ownership and landings on it. Load
 * gives each scene square a tile from fixed arrays, names the tiles, sets up the properties,
 * groups them into colour sets and hands them to the banker before the cards are made. Each stage
 * reads pointers that earlier ones filled, so their order matters. Squares, sets and owners are
 * plain pointers, and a property is recognised by its address. The helpers at the end turn string
 * keys into names and search scene names and table text.
 */
#include "game/rules/board/game_state.h"

#include <cstdio>

#include "entities/presentation/string_manager_services.h"
#include "framework/text/wide_format.h"
#include "game/rules/board/square_description.h"
#include "game/rules/random/vant_print.h"
#include "game/rules/services/board_scene_services.h"

namespace Vant {

namespace game_state_detail {

// A name of the string database, or the key itself when the database has no text for it.
void SetNameOrKey(cVNTile* tile, const char* key, const char* suffixes) {
    char16_t text[256];
    GameStateHelpers::GetConcatenatedStringFromDatabase(key, text, 256, suffixes);
    // With no string service or no text for the key, the tile shows the key itself, such as Go00,
    // instead of a blank.
    if (text[0] == 0) {
        tile->SetName(KRELL::Text::Widen(key).c_str());
    } else {
        tile->SetName(text);
    }
}

void SetTwoLineName(cVNTile* tile, const char* key) {
    SetNameOrKey(tile, key, "ab");
}

}  // namespace game_state_detail

// Static, so all game states share one banker, and each Load starts it afresh.
cVNPlayerState cVNGameState::m_sBanker;

cVNGameState::cVNGameState() {
    // Points every square at the free tile so that m_pTiles holds no null even before Load has
    // run.
    for (cVNTile*& tile : m_pTiles) {
        tile = &m_FreeTiles[0];
    }
}

// Searches by the set's own index instead of using colour as an array position, so a colour
// without a set gives null and callers must test for it.
cVNVantor* cVNGameState::GetVantor(std::int32_t colour) const {
    for (std::int32_t i = 0; i < m_iNumVantors; ++i) {
        if (m_Vantors[i].GetVantorIndex() == colour) {
            return const_cast<cVNVantor*>(&m_Vantors[i]);
        }
    }
    return nullptr;
}

std::int32_t cVNGameState::GetPropertyID(std::int32_t tileIndex) const {
    if (tileIndex < 0 || tileIndex >= kNumTiles) {
        return -1;
    }
    const cVNTile* tile = m_pTiles[tileIndex];
    for (std::int32_t i = 0; i < kNumProperties; ++i) {
        // Identity is by address: the square's tile must be one of m_PropertyTiles, so a square of
        // another kind ends at -1.
        if (&m_PropertyTiles[i] == tile) {
            return i;
        }
    }
    return -1;
}

void cVNGameState::PlayerLandsOnProperty(std::int32_t player, std::int32_t tileIndex) {
    const std::int32_t property = GetPropertyID(tileIndex);
    if (player < 0 || player >= kNumPlayers || property < 0) {
        return;
    }
    sLandedProperties& landed = m_LandedProperties[player];
    // The flag makes repeat landings count once, which keeps numLandedProperties equal to the
    // number of true flags; the comparison with 28 below depends on it.
    if (!landed.bProps[property]) {
        landed.bProps[property] = true;
        ++landed.numLandedProperties;
    }
}

bool cVNGameState::HasPlayerLandedOnAllProperties(std::int32_t player) const {
    return player >= 0 && player < kNumPlayers && m_LandedProperties[player].numLandedProperties == kNumProperties;
}

// Checks squares first to end - 1, clipped to the board: -3 and 5 test squares 0 to 4. Squares
// that are not properties are passed over, so a range without any property gives true. A property
// still with the banker gives false for a seat.
bool cVNGameState::DoesPlayerOwnTileRange(std::int32_t player, std::int32_t first, std::int32_t end) const {
    const cVNPlayerState* seat = player >= 0 && player < kNumPlayers ? &m_Players[player] : nullptr;
    for (std::int32_t i = first < 0 ? 0 : first; i < end && i < kNumTiles; ++i) {
        const cVNTile* tile = m_pTiles[i];
        if (tile->m_TileType == eTT_Property && static_cast<const cVNPropertyTile*>(tile)->m_pOwnedPlayer != seat) {
            return false;
        }
    }
    return true;
}

void cVNGameState::GetPropertyOwnership(cVNBasePlayer** owners) const {
    for (std::int32_t i = 0; i < kNumProperties; ++i) {
        owners[i] = m_PropertyTiles[i].m_pOwnedPlayer;
    }
}

void cVNGameState::Load(iBoardSceneServices* board) {
    // These count the tiles used from each array. The arrays hold 28 + 3 + 3 + 1 + 1 + 2 + 1 + 1 =
    // 40 tiles, one for each square of a board with that mix.
    int property = 0;
    int ziruru = 0;
    int chest = 0;
    int free = 0;
    int goTo = 0;
    int jail = 0;
    int tax = 0;
    int go = 0;
    for (std::int32_t i = 0; i < kNumTiles; ++i) {
        cVNSquareDescription* scene = board != nullptr ? board->GetSceneTile(i) : nullptr;
        // Without a scene tile the square counts as free, so scene cannot be null in the tax case
        // below.
        const std::int32_t kind = scene != nullptr ? scene->GetType() : eTT_Free;
        cVNTile* tile = nullptr;
        // A scene with more squares of a kind than the board has tiles of it gets a free square there.
        switch (kind) {
            case eTT_Property:
                if (property < kNumProperties) {
                    tile = &m_PropertyTiles[property++];
                    tile->Create();
                }
                break;
            case eTT_Ziruru:
                if (ziruru < 3) {
                    tile = &m_ZiruruTiles[ziruru++];
                    tile->Create();
                }
                break;
            case eTT_ZevaderizOdive:
                if (chest < 3) {
                    tile = &m_ZevaderizOdiveTiles[chest++];
                    tile->Create();
                }
                break;
            case eTT_GoTo:
                if (goTo < 1) {
                    // The jail tile's address is fixed, so it can be passed before the jail square
                    // itself has been reached.
                    m_GoToTiles[goTo].Create(&m_JailTiles[0]);
                    tile = &m_GoToTiles[goTo++];
                }
                break;
            case eTT_Jail:
                if (jail < 1) {
                    tile = &m_JailTiles[jail++];
                    tile->Create();
                }
                break;
            case eTT_Tax:
                if (tax < 2) {
                    cVNTaxTile& taxTile = m_TaxTiles[tax];
                    taxTile.Create(scene->GetValue());
                    // The first tax square in board order becomes the income tax and the second
                    // the super tax; the naming pass uses this to choose Tax00 or Tax01.
                    taxTile.m_eTaxType = tax == 0 ? eTT_Income : eTT_Super;
                    tile = &m_TaxTiles[tax++];
                }
                break;
            case eTT_Go:
                if (go < 1) {
                    m_GoTiles[go].Create(200);
                    tile = &m_GoTiles[go++];
                }
                break;
            default:
                break;
        }
        if (tile == nullptr) {
            if (kind != eTT_Free) {
                VantPrint(u"cVNGameState::Load - WARNING square %d: no tile left of kind %d\n", i, kind);
            }
            if (free < 1) {
                tile = &m_FreeTiles[free++];
                tile->Create();
            } else {
                // Further free squares share this one tile, and the writes below leave it with the
                // scene tile and number of the last of them: squares 20 and 38 end with m_TileID
                // 38.
                tile = &m_FreeTiles[0];
            }
        }
        tile->m_pSceneTile = scene;
        tile->m_TileID = static_cast<std::uint32_t>(i);
        m_pTiles[i] = tile;
    }
    for (std::int32_t i = 0; i < kNumTiles; ++i) {
        cVNTile* tile = m_pTiles[i];
        switch (tile->m_TileType) {
            case eTT_Ziruru:
                GameStateHelpers::SetTileNameFromDatabase(tile, "Ziruru00");
                break;
            case eTT_ZevaderizOdive:
                game_state_detail::SetTwoLineName(tile, "ZevaderizOdive00");
                break;
            case eTT_Free:
                game_state_detail::SetTwoLineName(tile, "FreeParking00");
                break;
            case eTT_GoTo:
                game_state_detail::SetTwoLineName(tile, "GoToJail00");
                break;
            case eTT_Jail:
                game_state_detail::SetTwoLineName(tile, "JustVisiting00");
                break;
            case eTT_Tax:
                GameStateHelpers::SetTileNameFromDatabase(
                    tile, static_cast<cVNTaxTile*>(tile)->m_eTaxType == eTT_Income ? "Tax00" : "Tax01");
                break;
            case eTT_Go:
                GameStateHelpers::SetTileNameFromDatabase(tile, "Go00");
                break;
            default:
                break;
        }
    }

    for (std::int32_t p = 0; p < kNumProperties; ++p) {
        cVNPropertyTile& tile = m_PropertyTiles[p];
        tile.SetName(u"Unnamed");
        const cVNSquareDescription* scene = tile.m_pSceneTile;
        tile.Init(scene != nullptr ? static_cast<ePropertyType>(scene->GetPropertyType()) : ePT_Site,
                  scene != nullptr ? scene->GetValue() : 0, 0);
    }

    m_iNumVantors = 0;
    for (std::int32_t p = 0; p < kNumProperties; ++p) {
        cVNPropertyTile& tile = m_PropertyTiles[p];
        // Each group is to be gathered once, from its first member; this relies on m_pVantor being
        // filled in once a set has taken the property.
        if (tile.m_pVantor != nullptr || tile.m_pSceneTile == nullptr) {
            continue;
        }
        cVNPropertyTile* members[cVNVantor::kMaxProperties] = {};
        std::int32_t count = 0;
        for (std::int32_t q = 0; q < kNumProperties && count < cVNVantor::kMaxProperties; ++q) {
            const cVNSquareDescription* other = m_PropertyTiles[q].m_pSceneTile;
            if (other != nullptr && other->GetGroup() == tile.m_pSceneTile->GetGroup()) {
                members[count++] = &m_PropertyTiles[q];
            }
        }
        // Stops before writing past m_Vantors; properties not yet grouped get no set here.
        if (m_iNumVantors >= kNumVantors) {
            VantPrint(u"cVNGameState::Load - WARNING more than %d colour groups\n", kNumVantors);
            break;
        }
        cVNVantor& set = m_Vantors[m_iNumVantors++];
        set.Create(&m_sBanker);
        set.Init(count);
        for (std::int32_t k = 0; k < count; ++k) {
            set.SetProperty(k, members[k]);
        }
    }

    void* data = nullptr;
    std::uint32_t size = 0;
    std::uint32_t id = 0;
    const GameStateHelpers::InjectedAssetFinder finder = GameStateHelpers::GetInjectedAssetFinder();
    if (finder != nullptr && finder(nullptr, &data, size, id)) {
        ParsePropertyValues(static_cast<const char*>(data), static_cast<std::int32_t>(size));
    }

    // Init resets the money to 0 and the type to human, so both are set after it. The type must
    // also precede the purchases, because BuyProperty leaves out achievement 1 for a banker.
    m_sBanker.Init(u"Banker", -1, -1);
    m_sBanker.m_Money = kBankerMoney;
    m_sBanker.SetPlayerType(ePT_Banker);
    for (cVNPropertyTile& tile : m_PropertyTiles) {
        m_sBanker.BuyProperty(&tile);
    }

    // The rule set's own steps run last, on a finished board; the result of CustomLoad is not
    // used.
    CreateZiruruCards();
    CreateChestCards();
    CustomLoad();
}

namespace GameStateHelpers {

namespace game_state_helpers_detail {
InjectedAssetFinder gFinder = nullptr;
}  // namespace game_state_helpers_detail

void SetInjectedAssetFinder(InjectedAssetFinder finder) {
    game_state_helpers_detail::gFinder = finder;
}
InjectedAssetFinder GetInjectedAssetFinder() {
    return game_state_helpers_detail::gFinder;
}

char16_t* GetConcatenatedStringFromDatabase(const char* key, char16_t* dst, std::int32_t capacity,
                                            const char* suffixes) {
    if (dst == nullptr || capacity <= 0) {
        return dst;
    }
    dst[0] = 0;
    iStringManagerServices* strings = Service<iStringManagerServices>::Get();
    std::int32_t length = 0;
    for (std::int32_t s = 0; suffixes != nullptr && suffixes[s] != '\0'; ++s) {
        char full[128];
        std::snprintf(full, sizeof full, "%s%c", key != nullptr ? key : "", suffixes[s]);
        const char16_t* text = strings != nullptr ? strings->GetStringFromDatabase(full) : nullptr;
        if (text == nullptr || text[0] == 0) {
            continue;
        }
        // The blank needs room for itself, one character and the terminator, hence more than 2
        // places left.
        if (s > 0 && capacity - length > 2) {
            dst[length++] = u' ';
        }
        length += static_cast<std::int32_t>(
            KRELL::Text::Copy(dst + length, static_cast<std::size_t>(capacity - length), text));
    }
    dst[length < capacity ? length : capacity - 1] = 0;
    return dst;
}

void SetTileNameFromDatabase(cVNTile* tile, const char* key) {
    game_state_detail::SetNameOrKey(tile, key, "a");
}

// Compares only as far as name reaches and returns the lowest index, so a name that begins several
// scene names finds the first of them, and an empty one finds the first property with a scene
// tile.
cVNPropertyTile* FindPropertyBySceneName(const char* name, cVNPropertyTile* properties, std::int32_t count) {
    if (name == nullptr) {
        return nullptr;
    }
    for (std::int32_t i = 0; i < count; ++i) {
        const cVNSquareDescription* scene = properties[i].m_pSceneTile;
        if (scene == nullptr) {
            continue;
        }
        const char* sceneName = scene->GetName();
        bool match = true;
        for (std::size_t c = 0; name[c] != '\0' && match; ++c) {
            auto fold = [](char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch + 32) : ch; };
            // The end of the scene name is tested first, so a longer name fails there instead of
            // reading on: Parks against Park stops at c = 4.
            match = sceneName[c] != '\0' && fold(sceneName[c]) == fold(name[c]);
        }
        if (match) {
            return &properties[i];
        }
    }
    return nullptr;
}

const char* FindNextNewLine(const char* p, const char* end) {
    while (p < end && *p != '\n') {
        ++p;
    }
    return p;
}

// Stopping at a line feed as well keeps a field from running into the next row. The result points
// at the delimiter itself, so the caller has to step over it.
const char* FindNextDelimiter(const char* p, const char* end) {
    while (p < end && *p != ',' && *p != '\n') {
        ++p;
    }
    return p;
}

}  // namespace GameStateHelpers

}  // namespace Vant
